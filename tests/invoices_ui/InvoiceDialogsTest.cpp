// The payment batch dialog and the invoice export dialog, opened from the
// invoice pages of a main window.

#include "tests/invoices_ui/InvoicePagesFixture.h"
#include "tests/support/Widgets.h"

#include "invoicing/CsvExport.h"
#include "invoicing/Invoices.h"
#include "storage/Settings.h"
#include "ui/controls/KuvoControls.h"
#include "ui/invoices/InvoiceBatchForm.h"
#include "ui/invoices/InvoiceExportDialog.h"
#include "ui/main/IdleTimer.h"
#include "ui/main/KuvoStyle.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProgressBar>

namespace {

using Dialogs = InvoicePagesTest;

TKuvoListView& Grid(const QWidget& form) {
  return Child<TKuvoListView>(form, "StringGrid");
}

QPushButton& Button(const QWidget& form, const char* name) {
  return Child<QPushButton>(form, name);
}

// Fills a grid row as the user's edits store it.
void Type(TKuvoListView& grid, int row, const QString& date, const QString& amount,
          const QString& reference) {
  const QString cells[] = {date, amount, reference};
  for (int column = 0; column < 3; ++column) {
    EXPECT_TRUE(grid.Model().setData(grid.Model().index(row, column), cells[column]));
  }
}

QString Result(const TKuvoListView& grid, int row) {
  return grid.Model().Text(row, TInvoiceBatchForm::bcResult);
}

/// "Merkitse maksetuiksi" marks only what a row matches exactly: the right
/// reference (blanks and leading zeros aside), an open invoice in a sent
/// or reminder state, the amount due to the cent (open total plus overdue
/// fees); every other row gets its reason and leaves its invoice unpaid.
/// The dialog keeps its rows between openings, the shown invoice is read
/// again afterwards (its next save keeps the payment), and "Kopioi
/// tulokset" copies the grid with its header.
TEST_F(Dialogs, BatchMarksOnlyExactMatches) {
  const int client = AddClient("Virtanen", "Aino");
  const int exact = AddInvoice(client, {AddVisit(client, 10000)}, isSent);
  const int withFees = AddInvoice(client, {AddVisit(client, 10000)}, isFirstReminder);
  const int unsent = AddInvoice(client, {AddVisit(client, 5000)}, isUnsent);
  const int wrongAmount = AddInvoice(client, {AddVisit(client, 12550)}, isSent);
  const int noAmount = AddInvoice(client, {AddVisit(client, 3000)}, isSent);
  {
    auto invoice = Stored(withFees);
    invoice->SetOverdueFees(526);
    invoice->Save();
  }
  const auto ref = [this](int id) { return Stored(id)->ReferenceNumber(); };
  // The shown invoice, with an edit not saved yet.
  OpenInvoice(exact);
  Child<TKuvoEdit>(DataPage(), "EditInvoicePhone").setText("050 777");

  bool opened = false;
  OnModal(*m_form, QStringLiteral("InvoiceBatchForm"), [&](QWidget& dialog) {
    opened = true;
    auto& form = static_cast<TInvoiceBatchForm&>(dialog);
    EXPECT_EQ(S(form.windowTitle()), "Laskujen merkintä maksetuiksi");
    TKuvoListView& grid = Grid(form);
    EXPECT_EQ(grid.RowCount(), 4);
    Button(form, "ButtonAddRows").click();
    ASSERT_EQ(grid.RowCount(), 9);
    Type(grid, 0, "14.3.2024", "100,00", ref(exact));
    Type(grid, 1, "", "105,26", "0000" + ref(withFees).remove(' '));
    Type(grid, 2, "", "50", ref(unsent));
    Type(grid, 3, "", "125,00", ref(wrongAmount));
    Type(grid, 4, "", "125,501", ref(wrongAmount));  // digits beyond the cents
    Type(grid, 5, "31.2.2024", "30,00", ref(noAmount));
    Type(grid, 6, "", "abc", ref(noAmount));
    Type(grid, 7, "", "", ref(noAmount));
    Type(grid, 8, "", "10,00", "999");
    Button(form, "ButtonMarkAsPaid").click();
    EXPECT_TRUE(form.isEnabled());
    const char* expected[] = {"Merkitty maksetuksi",
                              "Merkitty maksetuksi",
                              "Lasku väärässä tilassa (Lähettämättä)",
                              "Maksun määrä ei täsmää",
                              "Maksun muoto tuntematon",
                              "Päivämäärän muoto tuntematon",
                              "Maksun muoto tuntematon",
                              "Merkitty maksetuksi",
                              "Ei laskua viitenumerolla"};
    for (int row = 0; row < 9; ++row) {
      EXPECT_EQ(S(Result(grid, row)), expected[row]) << row;
    }
    // A marked row's result is green, a refused one's in the warning colour.
    const auto resultColour = [&grid](int row) {
      return grid.Model()
          .index(row, TInvoiceBatchForm::bcResult)
          .data(Qt::ForegroundRole)
          .value<QColor>();
    };
    EXPECT_EQ(resultColour(0), QColor(0x1e, 0x7b, 0x3a));
    EXPECT_EQ(resultColour(2), KuvoStyle::Warning());
    EXPECT_EQ(resultColour(8), KuvoStyle::Warning());
    // Only the result column is read-only.
    for (int column = 0; column < TInvoiceBatchForm::bcColumnCount; ++column) {
      EXPECT_EQ(bool(grid.Model().flags(grid.Model().index(0, column)) & Qt::ItemIsEditable),
                column != TInvoiceBatchForm::bcResult)
          << column;
    }

    Button(form, "ButtonCopyResults").click();
    const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
    EXPECT_EQ(lines.size(), 10);
    EXPECT_EQ(S(lines.value(0)), "Maksupäivä\tMaksu\tViitenumero\tTulos");
    EXPECT_EQ(S(lines.value(1)), S("14.3.2024\t100,00\t" + ref(exact) + "\tMerkitty maksetuksi"));
    Button(form, "ButtonClose").click();
  });
  m_form->Action(maPaymentBatch)->trigger();
  ASSERT_TRUE(opened);

  EXPECT_EQ(Stored(exact)->Status(), isPaid);
  EXPECT_EQ(S(DateToDb(Stored(exact)->PaidDate())), "2024-03-14 00:00:00");
  EXPECT_EQ(Stored(withFees)->Status(), isPaid);
  EXPECT_EQ(S(DateToDb(Stored(withFees)->PaidDate())), "2024-03-15 09:00:00");
  EXPECT_EQ(Stored(unsent)->Status(), isUnsent);
  EXPECT_EQ(Stored(wrongAmount)->Status(), isSent);
  EXPECT_EQ(Stored(noAmount)->Status(), isPaid);
  // The edit made before the dialog was saved, and the shown record holds
  // the payment.
  EXPECT_EQ(S(Stored(exact)->Phone()), "050 777");
  EXPECT_EQ(m_form->Session()->ShownInvoice()->Status(), isPaid);
  EXPECT_EQ(Child<TKuvoComboBox>(DataPage(), "ComboBoxInvoiceStatus").currentIndex(), isPaid);
  Child<TKuvoEdit>(DataPage(), "EditInvoiceEmail").setText("aino@example.com");
  Child<TIdleTimer>(*m_form, "IdleTimerSave").Tick();
  EXPECT_EQ(Stored(exact)->Status(), isPaid);

  // Open again: the rows and results are still there; processing them
  // again finds the paid invoices no longer open.
  OnModal(*m_form, QStringLiteral("InvoiceBatchForm"), [&](QWidget& dialog) {
    auto& form = static_cast<TInvoiceBatchForm&>(dialog);
    TKuvoListView& grid = Grid(form);
    ASSERT_EQ(grid.RowCount(), 9);
    EXPECT_EQ(S(Result(grid, 0)), "Merkitty maksetuksi");
    Button(form, "ButtonMarkAsPaid").click();
    EXPECT_EQ(S(Result(grid, 0)), "Ei laskua viitenumerolla");
    form.reject();
  });
  m_form->ShowPage(pnInvoiceSearch);
  Child<QPushButton>(SearchPage(), "ButtonMarkInvoicesAsPaid").click();
}

/// A cell still being edited counts: the typed reference is what the row
/// is processed with.
TEST_F(Dialogs, BatchTakesTheCellBeingEdited) {
  const int client = AddClient("Virtanen", "Aino");
  const int id = AddInvoice(client, {AddVisit(client, 4000)}, isSent);
  OnModal(*m_form, QStringLiteral("InvoiceBatchForm"), [&](QWidget& dialog) {
    auto& form = static_cast<TInvoiceBatchForm&>(dialog);
    TKuvoListView& grid = Grid(form);
    const QModelIndex cell = grid.Model().index(0, TInvoiceBatchForm::bcReference);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!editor) {
      editor = grid.findChild<QLineEdit*>();
    }
    ASSERT_NE(editor, nullptr);
    editor->setText(Stored(id)->ReferenceNumber());
    form.ButtonMarkAsPaidClick();
    EXPECT_EQ(S(Result(grid, 0)), "Merkitty maksetuksi");
    form.reject();
  });
  SearchPage().ActionMarkInvoicesAsPaidExecute();
  EXPECT_EQ(Stored(id)->Status(), isPaid);
}

/// A cell edited by hand is stored in its row when the edit ends (Tab
/// moves on to the next cell), and the row's result then shows what
/// marking would do with it.
TEST_F(Dialogs, BatchPreviewsAnEditedRow) {
  const int client = AddClient("Virtanen", "Aino");
  const int id = AddInvoice(client, {AddVisit(client, 4000)}, isSent);
  OnModal(*m_form, QStringLiteral("InvoiceBatchForm"), [&](QWidget& dialog) {
    TKuvoListView& grid = Grid(dialog);
    Type(grid, 1, "3.1.2024", "40,00", "");
    const QModelIndex cell = grid.Model().index(1, TInvoiceBatchForm::bcReference);
    grid.setFocus();
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->setText(Stored(id)->ReferenceNumber());
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(editor, &tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.currentIndex(), grid.Model().index(1, TInvoiceBatchForm::bcResult));
    EXPECT_EQ(S(Result(grid, 1)), S("Merkitään maksetuksi: lasku " + QString::number(id) +
                                    ", Virtanen, Aino, 40,00, Lähetetty"));
    EXPECT_EQ(Stored(id)->Status(), isSent);
    static_cast<QDialog&>(dialog).reject();
  });
  SearchPage().ActionMarkInvoicesAsPaidExecute();
}

/// A bank file with the default layout is loaded into the grid (outgoing
/// payments left out); a file without a single usable line says so.
TEST_F(Dialogs, BatchLoadsTheBankFile) {
  const QString file = m_folder.Path("tiliote.csv");
  WriteFile(file,
            "Kirjauspäivä;Arvopäivä;Määrä;Laji;Selitys;Saaja;Tili;Viite\n"
            "31.12.2023;31.12.2023;125,50;710;Viitesiirto;Virtanen;FI00;00000000000000101239\n"
            "31.12.2023;31.12.2023;-50,00;710;Tilisiirto;Sähkö;FI00;101 23456\n");
  const QString empty = m_folder.Path("tyhja.csv");
  WriteFile(empty, "Kirjauspäivä;Arvopäivä;Määrä\n");
  QStringList folders;
  OnModal(*m_form, QStringLiteral("InvoiceBatchForm"), [&](QWidget& dialog) {
    auto& form = static_cast<TInvoiceBatchForm&>(dialog);
    QStringList files{file, empty};
    form.SetFileChooser([&](QWidget*, const QString& folder) {
      folders.append(folder);
      return files.takeFirst();
    });
    Button(form, "ButtonLoadFile").click();
    TKuvoListView& grid = Grid(form);
    ASSERT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(ListRow(grid, 0).mid(0, 3), (QStringList{"31.12.2023", "125,50", "101239"}));
    Button(form, "ButtonLoadFile").click();
    EXPECT_EQ(grid.RowCount(), 0);
    form.reject();
  });
  SearchPage().ActionMarkInvoicesAsPaidExecute();
  EXPECT_EQ(folders, (QStringList{QDir::homePath(), m_folder.Path()}));
  EXPECT_EQ(m_ui.messages, QStringList{"Tiedostosta ei löytynyt yhtään sopivaa riviä. Tarkista "
                                       "asetuksista tiedoston muotoon liittyvät valinnat."});
}

/// Loading shows for each row the invoice it would mark before anything is
/// marked; "Peru viimeisin merkintä" then undoes the marking while the
/// dialog is open, and is gone once it is closed.
TEST_F(Dialogs, BatchPreviewsAndUndoes) {
  const int client = AddClient("Äijälä", "Åke");
  const int id = AddInvoice(client, {AddVisit(client, 4000)}, isFirstReminder);
  const QString file = m_folder.Path("tiliote.csv");
  WriteFile(file,
            "Kirjauspäivä;Arvopäivä;Määrä;Laji;Selitys;Saaja;Tili;Viite\n"
            "3.1.2024;3.1.2024;40,00;710;Viitesiirto;Äijälä;FI00;" +
                Stored(id)->ReferenceNumber().toUtf8() + "\n");
  OnModal(*m_form, QStringLiteral("InvoiceBatchForm"), [&](QWidget& dialog) {
    auto& form = static_cast<TInvoiceBatchForm&>(dialog);
    form.SetFileChooser([&](QWidget*, const QString&) { return file; });
    Button(form, "ButtonLoadFile").click();
    TKuvoListView& grid = Grid(form);
    ASSERT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(S(Result(grid, 0)), S("Merkitään maksetuksi: lasku " + QString::number(id) +
                                    ", Äijälä, Åke, 40,00, 1. huomautus"));
    EXPECT_EQ(Stored(id)->Status(), isFirstReminder);
    EXPECT_FALSE(Button(form, "ButtonUndoMarking").isEnabled());
    Button(form, "ButtonMarkAsPaid").click();
    EXPECT_EQ(Stored(id)->Status(), isPaid);
    ASSERT_TRUE(Button(form, "ButtonUndoMarking").isEnabled());
    Button(form, "ButtonUndoMarking").click();
    EXPECT_EQ(Stored(id)->Status(), isFirstReminder);
    EXPECT_FALSE(IsDateSet(Stored(id)->PaidDate()));
    EXPECT_FALSE(Button(form, "ButtonUndoMarking").isEnabled());
    EXPECT_TRUE(Result(grid, 0).startsWith("Merkitään maksetuksi"));
    Button(form, "ButtonMarkAsPaid").click();
    form.reject();
  });
  SearchPage().ActionMarkInvoicesAsPaidExecute();
  EXPECT_EQ(Stored(id)->Status(), isPaid);
  EXPECT_EQ(m_ui.messages,
            QStringList{"Viimeisin merkintä peruttu: 1 laskua palautettu entiseen tilaansa."});
  OnModal(*m_form, QStringLiteral("InvoiceBatchForm"), [&](QWidget& dialog) {
    auto& form = static_cast<TInvoiceBatchForm&>(dialog);
    EXPECT_FALSE(Button(form, "ButtonUndoMarking").isEnabled());
    form.reject();
  });
  SearchPage().ActionMarkInvoicesAsPaidExecute();
}

/// "Vie tietoja..." writes the search result in the chosen layout and
/// character set, then says "Vienti valmis" and closes; cancelling the
/// file choice returns to the dialog and writes nothing.
TEST_F(Dialogs, ExportWritesTheResult) {
  const int client = AddClient("Äijälä", "Åke");
  AddInvoice(client, {AddVisit(client, 1000)}, isSent);
  SearchAll();
  const QString path = m_folder.Path("laskut.csv");
  TInvoiceExportDialog& dialog = ListPage().ExportDialog();
  QStringList answers{QString(), path};
  dialog.SetFileChooser([&answers](QWidget*) { return answers.takeFirst(); });

  OnModal(*m_form, QStringLiteral("InvoiceExportDialog"), [&](QWidget& shown) {
    auto& export_ = static_cast<TInvoiceExportDialog&>(shown);
    EXPECT_EQ(S(export_.windowTitle()), "Vienti CSV-muodossa");
    EXPECT_EQ(Child<TKuvoComboBox>(export_, "KuvoComboBoxExportData").currentIndex(), 0);
    EXPECT_TRUE(Child<QCheckBox>(export_, "CheckBoxTitleLine").isChecked());
    EXPECT_EQ(S(Child<TKuvoComboBox>(export_, "KuvoComboBoxExportCharset").currentText()),
              "Windows-1252 (Excel ym.)");
    Child<QPushButton>(export_, "OKButton").click();  // the file choice cancelled
    EXPECT_TRUE(export_.isVisible());
    EXPECT_FALSE(QFile::exists(path));
    Child<TKuvoComboBox>(export_, "KuvoComboBoxExportData").setCurrentIndex(ielSummary);
    Child<QCheckBox>(export_, "CheckBoxTitleLine").setChecked(false);
    Child<TKuvoComboBox>(export_, "KuvoComboBoxExportCharset").setCurrentIndex(ecsUtf8);
    Child<QPushButton>(export_, "OKButton").click();
  });
  Child<QPushButton>(ListPage(), "ButtonInvoiceListExport").click();

  EXPECT_EQ(m_ui.messages, QStringList{"Vienti valmis"});
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(S(QString::fromUtf8(ReadFile(path))),
            S(InvoiceExportText(Db(), m_form->Session()->Invoices(), ielSummary, false)));
  EXPECT_TRUE(ReadFile(path).startsWith("\n\"Äijälä, Åke\",1,15.3.2024,Lähetetty,"));
}

}  // namespace
