// The invoice data page (pages 10 and 5): filling without marking the
// invoice modified, the periodic save, the total and the visit list, the
// status selector and menu, printing, the invoice number, overdue fees,
// undo, delete and the change history.

#include "tests/invoices_ui/InvoicePagesFixture.h"
#include "tests/support/Widgets.h"

#include "invoicing/Invoices.h"
#include "printouts/Printouts.h"
#include "printouts/Reports.h"
#include "storage/Settings.h"
#include "ui/controls/KuvoControls.h"
#include "ui/controls/KuvoDateEdit.h"
#include "ui/controls/KuvoMemo.h"
#include "ui/main/IdleTimer.h"
#include "ui/printouts/FormReportSelection.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QWheelEvent>

namespace {

using Page = InvoicePagesTest;

/// Showing an invoice fills the page without marking it modified; typing
/// afterwards does, and the next tick of the 5000 ms save timer writes it.
TEST_F(Page, FillingIsNoEditAndTheTimerSaves) {
  const int client = AddClient("Virtanen", "Aino");
  const int id = AddInvoice(client, {AddVisit(client, 4550)});
  OpenInvoice(id);
  ASSERT_EQ(m_form->CurrentPage(), pnInvoiceData);
  TInvoiceDataPage& page = DataPage();
  EXPECT_EQ(S(Child<TKuvoEdit>(page, "EditInvoiceName").text()), "Virtanen, Aino");
  EXPECT_EQ(S(Child<TKuvoMemo>(page, "MemoInvoiceAddress").toPlainText()),
            "Kuusitie 3\n00100 Helsinki");
  EXPECT_EQ(S(Child<TKuvoDateEdit>(page, "KuvoDateEditInvoiceDueDate").Text()), "29.3.2024");
  EXPECT_EQ(S(Child<TKuvoEdit>(page, "EditInvoiceReferenceNumber").text()),
            S(MakeReferenceNumber(id)));
  EXPECT_EQ(Child<TKuvoComboBox>(page, "ComboBoxInvoiceStatus").currentIndex(), isUnsent);
  EXPECT_EQ(S(Child<TKuvoEdit>(page, "EditInvoiceOverdueFees").text()), "0,00");
  EXPECT_FALSE(m_form->Session()->ShownInvoice()->Modified());
  EXPECT_EQ(Child<TIdleTimer>(*m_form, "IdleTimerSave").interval(), 5000);

  Child<TKuvoEdit>(page, "EditInvoiceName").setText("Virtanen, Aino Maria");
  Child<TKuvoEdit>(page, "EditInvoicePhone").setText("050 999");
  Child<TKuvoMemo>(page, "MemoInvoiceAddress").setPlainText("PL 12\n00101 Helsinki");
  EXPECT_TRUE(m_form->Session()->ShownInvoice()->Modified());
  EXPECT_EQ(S(Stored(id)->Name()), "Virtanen, Aino");
  EXPECT_TRUE(Child<TIdleTimer>(*m_form, "IdleTimerSave").Tick());
  EXPECT_FALSE(m_form->Session()->ShownInvoice()->Modified());
  const auto stored = Stored(id);
  EXPECT_EQ(S(stored->Name()), "Virtanen, Aino Maria");
  EXPECT_EQ(S(stored->Phone()), "050 999");
  EXPECT_EQ(S(stored->Address()), "PL 12\n00101 Helsinki");
  // The title names the client the invoice is addressed to, not the
  // recipient name typed on the invoice.
  EXPECT_EQ(S(m_form->windowTitle()), "Kuvo - Laskun tiedot - Virtanen, Aino");
}

/// "Loppusumma" is what the visits still owe, with two decimals; the
/// visit list shows whole currency units, the names of a dependent's
/// visits on a guardian's invoice, and the deleted mark. The title names
/// the guardian, with the deleted mark of the invoice.
TEST_F(Page, TotalAndVisitList) {
  const int guardian = AddClient("Korhonen", "Pirjo");
  const int child = AddClient("Korhonen", "Eetu", guardian);
  const int own = AddVisit(guardian, 4550, "Niska", TDateTime::FromDateTime(2024, 3, 1, 9, 30, 0));
  const int childVisit =
      AddVisit(child, 6000, "Polvi", TDateTime::FromDateTime(2024, 3, 4, 0, 0, 0), 1999);
  const int id = AddInvoice(guardian, {own, childVisit});
  TVisit::Load(Db(), childVisit)->Delete();
  OpenInvoice(id);

  TInvoiceDataPage& page = DataPage();
  EXPECT_EQ(S(Child<TKuvoEdit>(page, "EditInvoiceSum").text()), "85,51");  // 45,50 + 60,00 - 19,99
  EXPECT_EQ(S(Child<TKuvoEdit>(page, "EditInvoiceClientFirstNames").text()), "Pirjo");
  TKuvoListView& list = InvoiceVisitList();
  ASSERT_EQ(list.RowCount(), 2);
  EXPECT_EQ(ListRow(list, 0),
            (QStringList{"1.3.2024 9.30.00", "Korhonen, Pirjo", "Niska", "45", "0", ""}));
  EXPECT_EQ(ListRow(list, 1),
            (QStringList{"4.3.2024", "Korhonen, Eetu", "Polvi", "60", "19", "poistettu"}));
  EXPECT_TRUE(list.isColumnHidden(TInvoiceDataPage::vcRow));
  EXPECT_TRUE(list.isColumnHidden(TInvoiceDataPage::vcID));
  EXPECT_EQ(ListTitle(list, TInvoiceDataPage::vcDeleted), "");

  m_form->Session()->ShownInvoice()->Delete();
  m_form->RefreshTitle();
  EXPECT_EQ(S(Child<TTitleBar>(*m_form, "PanelTitle").Title()),
            "Laskun tiedot - Korhonen, Pirjo (poistettu)");
}

/// Double click or Enter on a visit opens it a moment later on the visit
/// page, with the visit's client (here a child on the guardian's invoice)
/// as the shown client.
TEST_F(Page, OpeningAVisit) {
  const int guardian = AddClient("Korhonen", "Pirjo");
  const int child = AddClient("Korhonen", "Eetu", guardian);
  const int childVisit = AddVisit(child, 6000);
  const int id = AddInvoice(guardian, {AddVisit(guardian, 4550), childVisit});
  QList<int> opened;
  m_form->Requests().openVisit = [&opened](int visitId) { opened.append(visitId); };
  OpenInvoice(id);
  TKuvoListView& list = InvoiceVisitList();
  list.SelectRow(1);
  emit list.RowActivated();
  EXPECT_TRUE(opened.isEmpty());
  Wait(TInvoiceDataPage::kOpenVisitDelayMs + 100);
  EXPECT_EQ(opened, QList<int>{childVisit});
  ASSERT_NE(m_form->Session()->ShownClient(), nullptr);
  EXPECT_EQ(m_form->Session()->ShownClient()->ID(), child);

  list.SelectRow(0);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(&list, &enter);
  Wait(TInvoiceDataPage::kOpenVisitDelayMs + 100);
  EXPECT_EQ(opened.size(), 2);
  EXPECT_EQ(m_form->Session()->ShownClient()->ID(), guardian);
}

/// Choosing "Maksettu" in the status selector saves at once and the visit
/// list then shows the visits paid; re-choosing the current status or
/// filling the page changes nothing. The "Tila" menu saves at once too.
TEST_F(Page, StatusSelectorAndMenuSaveAtOnce) {
  const int client = AddClient("Virtanen", "Aino");
  const int id = AddInvoice(client, {AddVisit(client, 4550)}, isSent);
  OpenInvoice(id);
  TInvoiceDataPage& page = DataPage();
  Child<TKuvoComboBox>(page, "ComboBoxInvoiceStatus").setCurrentIndex(isPaid);
  EXPECT_EQ(Stored(id)->Status(), isPaid);
  EXPECT_FALSE(m_form->Session()->ShownInvoice()->Modified());
  EXPECT_EQ(S(ListColumn(InvoiceVisitList(), TInvoiceDataPage::vcPaid).value(0)), "45");
  EXPECT_EQ(S(Child<TKuvoEdit>(page, "EditInvoiceSum").text()), "0,00");

  m_form->Action(maInvoiceStatusFirstReminder)->trigger();
  EXPECT_EQ(Child<TKuvoComboBox>(page, "ComboBoxInvoiceStatus").currentIndex(), isFirstReminder);
  EXPECT_FALSE(m_form->Session()->ShownInvoice()->Modified());
  EXPECT_EQ(Stored(id)->Status(), isFirstReminder);
  EXPECT_EQ(S(DateToDb(Stored(id)->FirstReminderDate())), "2024-03-15 09:00:00");
}

/// The mouse wheel over a status choice that does not have the focus
/// scrolls the page: a page scrolled past the invoice's "Tila" neither
/// changes the invoice nor saves it, nor changes the search's status.
TEST_F(Page, WheelOverAStatusChoiceScrollsThePage) {
  const int client = AddClient("Virtanen", "Aino");
  const int id = AddInvoice(client, {AddVisit(client, 4550)}, isSent);
  OpenInvoice(id);
  m_form->resize(420, 320);
  m_form->show();
  QApplication::processEvents();
  const struct {
    const char* name;
    QComboBox* combo;
    int index;
  } choices[] = {
      {"invoice status", &Child<TKuvoComboBox>(DataPage(), "ComboBoxInvoiceStatus"), isSent},
      {"search status", &Child<TKuvoComboBox>(SearchPage(), "ComboBoxInvoiceSearchStatus"),
       issOpen},
  };
  for (const auto& choice : choices) {
    SCOPED_TRACE(choice.name);
    EXPECT_NE(choice.combo->focusPolicy(), Qt::WheelFocus);
    for (const int delta : {-120, 120, -120, -120}) {
      const QPointF at(5, 5);
      QWheelEvent wheel(at, choice.combo->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(choice.combo, &wheel);
    }
    EXPECT_EQ(choice.combo->currentIndex(), choice.index);
  }
  EXPECT_EQ(Stored(id)->Status(), isSent);
  EXPECT_EQ(m_form->Session()->ShownInvoice()->Status(), isSent);
  EXPECT_FALSE(m_form->Session()->ShownInvoice()->Modified());
  const auto* box = DataPage().findChild<QScrollArea*>("ScrollBoxInvoiceData");
  ASSERT_NE(box, nullptr);
  EXPECT_GT(box->verticalScrollBar()->value(), 0);
}

/// In a window of the program's first size the page fits its width with
/// the details in fewer columns, and the values (total, numbers, fees)
/// keep room for their text instead of showing a cut total; a wide window
/// puts the details back in three columns.
TEST_F(Page, NarrowWindowKeepsTheValuesWhole) {
  m_form->Settings()->SetInt(SettingKey::InterestOnArrears, 950);
  m_form->Settings()->SetInt(SettingKey::NotificationFee, 500);
  const int client = AddClient("Virtanen", "Aino");
  const int id = AddInvoice(client, {AddVisit(client, 1234550)}, isSent);
  OpenInvoice(id);
  m_form->Session()->ShownInvoice()->SetInvoiceNumber(1234567);
  m_form->Session()->ShownInvoice()->SetReferenceNumber(MakeReferenceNumber(1234567));
  m_form->Session()->ShownInvoice()->SetOverdueFees(123456);
  DataPage().DisplayInvoice();
  TInvoiceDataPage& page = DataPage();
  const auto* box = page.findChild<QScrollArea*>("ScrollBoxInvoiceData");
  ASSERT_NE(box, nullptr);
  const auto detailsRows = [&page] {
    QSet<int> rows;
    for (QWidget* field :
         std::initializer_list<QWidget*>{&Child<TKuvoEdit>(page, "EditInvoiceReferenceNumber"),
                                         &Child<TKuvoEdit>(page, "EditInvoiceSum"),
                                         &Child<TKuvoComboBox>(page, "ComboBoxInvoiceStatus"),
                                         &Child<TKuvoDateEdit>(page, "KuvoDateEditInvoiceDueDate"),
                                         &Child<TKuvoEdit>(page, "EditInvoiceOverdueFees"),
                                         &Child<TKuvoEdit>(page, "EditInvoiceNumber")}) {
      rows.insert(field->mapTo(&page, QPoint(0, 0)).y());
    }
    return rows.size();
  };

  for (const QSize size : {QSize(800, 600), QSize(1280, 800)}) {
    SCOPED_TRACE(size.width());
    m_form->resize(size);
    m_form->show();
    QApplication::processEvents();
    EXPECT_FALSE(box->horizontalScrollBar()->isVisible());
    for (QLineEdit* edit : {&Child<QLineEdit>(page, "EditInvoiceReferenceNumber"),
                            &Child<QLineEdit>(page, "EditInvoiceSum"),
                            &Child<QLineEdit>(page, "EditInvoiceOverdueFees"),
                            &Child<QLineEdit>(page, "EditInvoiceNumber")}) {
      SCOPED_TRACE(S(edit->objectName()));
      EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text()) + 8);
    }
    if (size.width() < 1000) {
      EXPECT_GT(detailsRows(), 2);
    } else {
      EXPECT_EQ(detailsRows(), 2);
    }
  }
  EXPECT_EQ(S(Child<TKuvoEdit>(page, "EditInvoiceSum").text()), "12345,50");
}

/// Printing makes an unsent invoice sent (and saves it) even when the
/// preview is closed without printing; other statuses stay. The preview's
/// save offers the name of "PDF-laskun tiedostonimi". A printout
/// that cannot be prepared says so and changes nothing. The chooser's
/// first user template (position 3) is the one printed.
TEST_F(Page, PrintingSendsUnsentInvoices) {
  TPrintouts& printouts = m_form->Session()->Printouts();
  m_form->Session()->Reports().AddReport(ReportKind::Invoice, "Oma kuitti");
  m_form->Session()->Reports().SetReportData(ReportKind::Invoice, 0,
                                             printouts.BuiltInText(brReceipt));
  const int client = AddClient("Virtanen", "Aino");
  const int unsent = AddInvoice(client, {AddVisit(client, 4550)});
  const int reminded = AddInvoice(client, {AddVisit(client, 3000)}, isFirstReminder);

  QString printed;
  QString offered;
  bool prepares = true;
  DataPage().SetPreviewer([&](TReport& report, QWidget*, const QString& saveName) {
    printed = SaveTemplate(report);
    offered = saveName;
    return prepares;
  });

  OpenInvoice(unsent);
  ChooseTemplate(3);
  EXPECT_TRUE(DataPage().ButtonPrintInvoiceClick());
  EXPECT_EQ(S(printed), S(SaveTemplate(printouts.frReportReceipt)));
  // The preview's save offers the name of the invoice's PDF file.
  EXPECT_EQ(S(offered), S("Lasku_" + QString::number(Stored(unsent)->InvoiceNumber())));
  EXPECT_EQ(Stored(unsent)->Status(), isSent);
  EXPECT_EQ(Child<TKuvoComboBox>(DataPage(), "ComboBoxInvoiceStatus").currentIndex(), isSent);
  EXPECT_EQ(S(DateToDb(Stored(unsent)->SendDate())), "2024-03-15 09:00:00");

  OpenInvoice(reminded);
  m_form->Settings()->SetString(SettingKey::InvoicePDFFileName, "Lasku $invoiceno [Name]");
  ChooseTemplate(0);
  m_form->Action(maPrintInvoice)->trigger();
  EXPECT_EQ(S(printed), S(SaveTemplate(printouts.frReportInvoice)));
  EXPECT_EQ(S(offered),
            S("Lasku " + QString::number(Stored(reminded)->InvoiceNumber()) + " Virtanen, Aino"));
  EXPECT_EQ(Stored(reminded)->Status(), isFirstReminder);

  // Cancel in the chooser, then a report that cannot be prepared.
  const int another = AddInvoice(client, {AddVisit(client, 2000)});
  OpenInvoice(another);
  ChooseTemplate(0, false);
  EXPECT_FALSE(DataPage().ButtonPrintInvoiceClick());
  prepares = false;
  ChooseTemplate(0);
  EXPECT_FALSE(DataPage().ButtonPrintInvoiceClick());
  EXPECT_EQ(m_ui.messages, QStringList{"Tulosteen muodostaminen epäonnistui"});
  EXPECT_EQ(Stored(another)->Status(), isUnsent);
}

/// "Vaihda": a number that is not a whole number above 0 shows the
/// message and keeps both numbers; a valid one sets the invoice number and
/// its reference number, shown at once and written by the next save.
TEST_F(Page, ChangeInvoiceNumber) {
  const int client = AddClient("Virtanen", "Aino");
  const int id = AddInvoice(client, {AddVisit(client, 4550)});
  OpenInvoice(id);
  TInvoiceDataPage& page = DataPage();
  for (const char* wrong : {"0", "-5", "abc"}) {
    AnswerInput(QString::fromUtf8(wrong));
    Child<TKuvoButton>(page, "ButtonChangeInvoiceNumber").click();
  }
  EXPECT_EQ(m_ui.messages, QStringList(3, "Virheellinen laskun numero."));
  EXPECT_EQ(S(Child<TKuvoEdit>(page, "EditInvoiceNumber").text()), S(QString::number(id)));
  EXPECT_FALSE(m_form->Session()->ShownInvoice()->Modified());

  AnswerInput("12345");
  Child<TKuvoButton>(page, "ButtonChangeInvoiceNumber").click();
  EXPECT_EQ(S(Child<TKuvoEdit>(page, "EditInvoiceNumber").text()), "12345");
  EXPECT_EQ(S(Child<TKuvoEdit>(page, "EditInvoiceReferenceNumber").text()), "101 23456");
  Child<TIdleTimer>(*m_form, "IdleTimerSave").Tick();
  EXPECT_EQ(Stored(id)->InvoiceNumber(), 12345);
  EXPECT_EQ(S(Stored(id)->ReferenceNumber()), "101 23456");
}

/// "Laske" with the due date 10 days ago, an open total of 100,00, 9.5 %
/// interest and a 5,00 fee shows 5,26 and stores 526; a due date in the
/// future gives 0,00. Typing into the field stores what was typed.
TEST_F(Page, OverdueFees) {
  m_form->Settings()->SetInt(SettingKey::InterestOnArrears, 950);
  m_form->Settings()->SetInt(SettingKey::NotificationFee, 500);
  const int client = AddClient("Virtanen", "Aino");
  const int id = AddInvoice(client, {AddVisit(client, 10000)}, isSent);
  OpenInvoice(id);
  TInvoiceDataPage& page = DataPage();
  m_form->Session()->ShownInvoice()->SetDueDate(TDateTime::FromDate(2024, 3, 5));
  Child<TKuvoButton>(page, "ButtonCalculateOverdueFees").click();
  EXPECT_EQ(S(Child<TKuvoEdit>(page, "EditInvoiceOverdueFees").text()), "5,26");
  EXPECT_EQ(m_form->Session()->ShownInvoice()->OverdueFees(), 526);

  Child<TKuvoDateEdit>(page, "KuvoDateEditInvoiceDueDate").SetDate(TDateTime::FromDate(2024, 4, 1));
  emit Child<TKuvoDateEdit>(page, "KuvoDateEditInvoiceDueDate").DateChanged();
  Child<TKuvoButton>(page, "ButtonCalculateOverdueFees").click();
  EXPECT_EQ(S(Child<TKuvoEdit>(page, "EditInvoiceOverdueFees").text()), "0,00");
  EXPECT_EQ(m_form->Session()->ShownInvoice()->OverdueFees(), 0);

  Child<TKuvoEdit>(page, "EditInvoiceOverdueFees").setText("0,53");
  Child<TIdleTimer>(*m_form, "IdleTimerSave").Tick();
  EXPECT_EQ(Stored(id)->OverdueFees(), 53);
  EXPECT_EQ(S(DateToDb(Stored(id)->DueDate())), "2024-04-01 00:00:00");

  // Letters are refused when the edit ends, once; the fees stay.
  Child<TKuvoEdit>(page, "EditInvoiceOverdueFees").setText("abc");
  emit Child<TKuvoEdit>(page, "EditInvoiceOverdueFees").editingFinished();
  emit Child<TKuvoEdit>(page, "EditInvoiceOverdueFees").editingFinished();
  EXPECT_EQ(
      m_ui.messages,
      QStringList{"\"abc\" ei ole kelvollinen määrä. Kirjoita se numeroin, esimerkiksi 65,50."});
  EXPECT_EQ(S(Child<TKuvoEdit>(page, "EditInvoiceOverdueFees").text()), "0,53");
  Child<TIdleTimer>(*m_form, "IdleTimerSave").Tick();
  EXPECT_EQ(Stored(id)->OverdueFees(), 53);
}

/// "Peru muutokset" on an invoice just made with "Tee lasku" returns to the
/// invoice as made: nothing is blanked, on the page or by the next save.
TEST_F(Page, UndoOnANewInvoiceKeepsItAsMade) {
  const int client = AddClient("Virtanen", "Aino");
  AddVisit(client, 4550);
  m_form->Requests().openClient(client);
  m_form->Action(maInvoiceVisits)->trigger();
  TInvoice* made = m_form->Session()->ShownInvoice();
  ASSERT_NE(made, nullptr);
  const int id = made->ID();
  const std::unique_ptr<TInvoice> before = Stored(id);
  ASSERT_GT(before->InvoiceNumber(), 0);
  ASSERT_TRUE(m_form->Action(maUndo)->isEnabled());
  m_form->Action(maUndo)->trigger();
  Child<TIdleTimer>(*m_form, "IdleTimerSave").Tick();
  const std::unique_ptr<TInvoice> after = Stored(id);
  EXPECT_EQ(S(after->Name()), "Virtanen, Aino");
  EXPECT_EQ(after->InvoiceNumber(), before->InvoiceNumber());
  EXPECT_EQ(S(after->ReferenceNumber()), S(before->ReferenceNumber()));
  EXPECT_EQ(after->DueDate(), before->DueDate());
  EXPECT_EQ(after->Status(), before->Status());
  EXPECT_EQ(S(m_form->Session()->ShownInvoice()->Name()), "Virtanen, Aino");
}

/// "Peru muutokset" of the "Muokkaa" menu after changing the name and the
/// due date restores both as loaded, on the page and, with the next save,
/// in the database; the page's own button does the same.
TEST_F(Page, UndoRestoresNameAndDueDate) {
  const int client = AddClient("Virtanen", "Aino");
  const int id = AddInvoice(client, {AddVisit(client, 4550)});
  TInvoiceDataPage& page = DataPage();
  QAction* undo = m_form->Action(maUndo);
  for (const auto& press :
       {std::function<void()>([undo] { undo->trigger(); }), std::function<void()>([&page] {
          Child<QPushButton>(page, "ButtonUndoInvoice").click();
        })}) {
    m_form->Session()->TakeInvoice(nullptr);
    OpenInvoice(id);
    ASSERT_TRUE(undo->isEnabled());
    Child<TKuvoEdit>(page, "EditInvoiceName").setText("Joku muu");
    Child<TKuvoDateEdit>(page, "KuvoDateEditInvoiceDueDate")
        .SetDate(TDateTime::FromDate(2024, 5, 1));
    emit Child<TKuvoDateEdit>(page, "KuvoDateEditInvoiceDueDate").DateChanged();
    Child<TIdleTimer>(*m_form, "IdleTimerSave").Tick();
    ASSERT_EQ(S(Stored(id)->Name()), "Joku muu");
    press();
    EXPECT_EQ(S(Child<TKuvoEdit>(page, "EditInvoiceName").text()), "Virtanen, Aino");
    EXPECT_EQ(S(Child<TKuvoDateEdit>(page, "KuvoDateEditInvoiceDueDate").Text()), "29.3.2024");
    Child<TIdleTimer>(*m_form, "IdleTimerSave").Tick();
    EXPECT_EQ(S(Stored(id)->Name()), "Virtanen, Aino");
    EXPECT_EQ(S(DateToDb(Stored(id)->DueDate())), "2024-03-29 00:00:00");
  }
}

/// "Poista lasku" deletes without asking and goes back to the list, which
/// no longer lists it; the change history opens on page 10 only.
TEST_F(Page, DeleteAndHistory) {
  const int client = AddClient("Virtanen", "Aino");
  const int kept = AddInvoice(client, {AddVisit(client, 4550)});
  const int id = AddInvoice(client, {AddVisit(client, 3000)});
  int historyOf = 0;
  DataPage().SetHistoryViewer(
      [&historyOf](TInvoice& invoice, QWidget*) { historyOf = invoice.ID(); });

  m_form->Requests().openInvoice(id, true);
  EXPECT_EQ(m_form->CurrentPage(), pnClientInvoice);
  EXPECT_FALSE(m_form->Action(maShowInvoiceChanges)->isEnabled());
  DataPage().ShowInvoiceChanges();
  EXPECT_EQ(historyOf, 0);

  SearchAll();
  SelectRow(id);
  ListPage().OpenSelectedInvoice();
  ASSERT_TRUE(m_form->Action(maShowInvoiceChanges)->isEnabled());
  m_form->Action(maShowInvoiceChanges)->trigger();
  EXPECT_EQ(historyOf, id);

  Child<QPushButton>(DataPage(), "ButtonDeleteInvoice").click();
  EXPECT_TRUE(Stored(id)->Deleted());
  EXPECT_EQ(m_form->CurrentPage(), pnInvoiceList);
  EXPECT_EQ(ListedIDs(), QList<int>{kept});
  EXPECT_TRUE(m_ui.questions.isEmpty());
}

}  // namespace
