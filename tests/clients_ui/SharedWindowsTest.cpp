// The windows the client, visit and invoice pages share: the change
// histories with the visit rollback, the attachments frame and the
// guardian dialog.

#include "invoicing/Invoice.h"
#include "records/Attachments.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "tests/mainwindow/DialogDriver.h"
#include "tests/records/RecordsFixture.h"
#include "tests/support/ListViews.h"
#include "tests/support/Widgets.h"
#include "ui/attachments/AttachmentDialog.h"
#include "ui/attachments/FrameAttachments.h"
#include "ui/clients/FormGuardianSelection.h"
#include "ui/controls/KuvoMemo.h"
#include "ui/history/FormClientChanges.h"
#include "ui/history/FormInvoiceChanges.h"
#include "ui/history/FormVisitChanges.h"
#include "session/Session.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

#include <ctime>

namespace {

using ChangeWindows = TRecordsTest;

/// The client window: caption with the ID, the record's dates, one row per
/// entry newest first, each field under its page's caption, and the
/// selected entry's lines in the box, where a quote, an ampersand and a
/// line break come back as they were typed.
TEST_F(ChangeWindows, ClientHistoryShowsEntriesNewestFirst) {
  int id = 0;
  {
    auto client = TClient::CreateNew(Db());
    id = client->ID();
    client->SetLastName("Virtanen");
    client->Save();
  }
  SetNow(TDateTime::FromDateTime(2026, 3, 11, 10, 0, 0));
  auto client = TClient::Load(Db(), id);
  client->SetAddress("O'Brien & Co\nKatu 1");
  client->SetGender(1);
  client->Release();

  TFormClientChanges form;
  TDialogDriver driver;
  QStringList memoTexts;
  QStringList cells;
  driver.Then([&](QWidget& dialog) {
    EXPECT_EQ(S(dialog.windowTitle()), "Asiakkaan " + std::to_string(id) + " muutoshistoria");
    EXPECT_EQ(S(Child<QLineEdit>(dialog, "EditCreateDate").text()), "10.3.2026 9.30.00");
    EXPECT_EQ(S(Child<QLineEdit>(dialog, "EditChangeDate").text()), "11.3.2026 10.00.00");
    EXPECT_EQ(Child<QLineEdit>(dialog, "EditAddedBy").text(), QString());
    auto& list = Child<TKuvoListView>(dialog, "ListViewChanges");
    auto& memo = Child<QPlainTextEdit>(dialog, "MemoChanges");
    EXPECT_EQ(list.SelectedRow(), -1);
    cells = ListColumn(list, 2);
    memoTexts << memo.toPlainText();
    list.SelectRow(0);
    memoTexts << memo.toPlainText();
    list.SelectRow(1);
    memoTexts << memo.toPlainText();
    list.clearSelection();
    memoTexts << memo.toPlainText();
    Child<QPushButton>(dialog, "ButtonClose").click();
  });
  form.ShowChanges(*client);
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(cells, (QStringList{"Sukupuoli: - → nainen; Osoite: (tyhjä) → O'Brien & Co Katu 1",
                                "Sukunimi: (tyhjä) → Virtanen"}));
  EXPECT_EQ(memoTexts,
            (QStringList{"", "Sukupuoli: - → nainen\nOsoite: (tyhjä) → O'Brien & Co\nKatu 1",
                         "Sukunimi: (tyhjä) → Virtanen", ""}));
}

/// An entry that is not a well-formed document does not keep the history
/// shut: the window opens and the entry says it cannot be read.
TEST_F(ChangeWindows, BrokenEntryIsShownAsUnreadable) {
  auto client = TClient::CreateNew(Db());
  Db().Exec(QStringLiteral("insert into ClientChangeLog (ClientID, Data) values (%1, '<client')")
                .arg(client->ID()));
  TFormClientChanges form;
  TDialogDriver driver;
  QStringList memoTexts;
  driver.Then([&](QWidget& dialog) {
    auto& list = Child<TKuvoListView>(dialog, "ListViewChanges");
    for (int row = 0; row < list.RowCount(); ++row) {
      list.SelectRow(row);
      memoTexts << Child<QPlainTextEdit>(dialog, "MemoChanges").toPlainText();
    }
    Child<QPushButton>(dialog, "ButtonClose").click();
  });
  form.ShowChanges(*client);
  EXPECT_TRUE(driver.Done());
  EXPECT_TRUE(memoTexts.join('|').contains("Tätä muutosmerkintää ei voi lukea ("))
      << S(memoTexts.join('|'));
}

/// The invoice window names the status, as the invoice page does, and
/// shows amounts and dates in the user's format.
TEST_F(ChangeWindows, InvoiceHistoryNamesTheStatus) {
  auto client = TClient::CreateNew(Db());
  client->SetLastName("Virtanen");
  client->Save();
  auto visit = TVisit::CreateNew(Db(), client->ID());
  visit->SetPayment(5000);
  visit->Save();
  int id = 0;
  {
    auto invoice = TInvoice::CreateNew(Db(), client.get(), {visit->ID()});
    id = invoice->ID();
    invoice->SetStatus(isFirstReminder);
    invoice->Release();
  }
  {
    auto invoice = TInvoice::Load(Db(), id);
    invoice->SetStatus(isPaid);
    invoice->SetOverdueFees(1250);
    invoice->Release();
  }
  auto invoice = TInvoice::Load(Db(), id);
  TFormInvoiceChanges form;
  TDialogDriver driver;
  QStringList lines;
  driver.Then([&](QWidget& dialog) {
    EXPECT_EQ(S(dialog.windowTitle()), "Laskun " + std::to_string(id) + " muutoshistoria");
    Child<TKuvoListView>(dialog, "ListViewChanges").SelectRow(0);
    lines = Child<QPlainTextEdit>(dialog, "MemoChanges").toPlainText().split('\n');
    Child<QPushButton>(dialog, "ButtonClose").click();
  });
  form.ShowChanges(*invoice);
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(lines,
            (QStringList{"Maksupäivä: (tyhjä) → 10.3.2026 9.30.00", "Tila: 1. huomautus → Maksettu",
                         "Huomautusmaksu ja korko: 0,00 → 12,50"}));
}

/// The visit rollback: without a selected row the user is told to choose
/// one and the window stays; rolling back to the oldest entry gives the
/// visit as created, not deleted, saved, and the window reports it.
TEST_F(ChangeWindows, VisitRollbackToTheOldestEntry) {
  const int clientId = TClient::CreateNew(Db())->ID();
  int visitId = 0;
  {
    auto visit = TVisit::CreateNew(Db(), clientId);
    visitId = visit->ID();
    visit->SetReason("Niska");
    visit->SetPayment(5000);
    visit->Save();
  }
  {
    auto visit = TVisit::Load(Db(), visitId);
    visit->SetReason("Selkä");
    visit->SetTreatment("Hieronta");
    visit->Delete();
  }
  auto visit = TVisit::Load(Db(), visitId);
  ASSERT_EQ(visit->ChangeList().size(), 2u);

  TFormVisitChanges form;
  TDialogDriver driver;
  driver.Then([&](QWidget& dialog) {
    EXPECT_EQ(S(dialog.windowTitle()), "Käynnin " + std::to_string(visitId) + " muutoshistoria");
    auto& rollback = Child<QPushButton>(dialog, "ButtonRollback");
    rollback.click();
    EXPECT_EQ(ui.messages, QStringList{"Valitse rivi ensin"});
    EXPECT_TRUE(dialog.isVisible());
    Child<TKuvoListView>(dialog, "ListViewChanges").SelectRow(1);
    const QStringList lines =
        Child<QPlainTextEdit>(dialog, "MemoChanges").toPlainText().split('\n');
    EXPECT_TRUE(lines.contains("Käynnin syy: (tyhjä) → Niska")) << S(lines.join('|'));
    EXPECT_TRUE(lines.contains("Maksu: 0,00 → 50,00")) << S(lines.join('|'));
    rollback.click();
  });
  TSession session(Db());
  const auto restore = [&](int row) { return session.RestoreVisit(*visit, row); };
  EXPECT_TRUE(form.ShowChanges(*visit, restore));
  EXPECT_TRUE(driver.Done());
  EXPECT_FALSE(visit->Modified());
  EXPECT_FALSE(visit->Deleted());
  EXPECT_EQ(S(visit->Reason()), "Niska");
  EXPECT_EQ(visit->Treatment(), QString());
  EXPECT_EQ(Raw(QStringLiteral("select Reason || '|' || Deleted || '|' || Payment from Visit "
                               "where ID=%1")
                    .arg(visitId)),
            "Niska|0|5000");

  // Closing without a rollback reports nothing restored.
  TDialogDriver closer;
  closer.Then([&](QWidget&) { Child<QPushButton>(form, "ButtonClose").click(); });
  EXPECT_FALSE(form.ShowChanges(*visit, restore));
}

/// Entry dates are stored in UTC and shown in local time.
TEST(ChangeWindowDates, UtcEntriesShownInLocalTime) {
  const TDateTime utc = TDateTime::FromDateTime(2026, 7, 1, 12, 0, 0);
  const QDateTime expected = QDateTime(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC).toLocalTime();
  EXPECT_EQ(TFormChanges::UtcToLocal(utc).ToQDateTime(), expected);
  EXPECT_EQ(TFormChanges::UtcToLocal(kNoDate), kNoDate);
}

// --- Attachments ---------------------------------------------------------------

class AttachmentsFrame : public TRecordsTest {
protected:
  AttachmentsFrame() {
    m_client = TClient::CreateNew(Db());
    m_visit = TVisit::CreateNew(Db(), m_client->ID());
    m_frame.SetAskAttachment(
        [this](QWidget*, QString& fileName, QString& description, bool fileReadOnly) {
          asked.append(fileName + (fileReadOnly ? "|readonly" : "|editable"));
          if (m_answers.empty()) {
            return false;
          }
          const auto [file, text] = m_answers.front();
          m_answers.pop_front();
          if (!fileReadOnly) {
            fileName = file;
          }
          description = text;
          return true;
        });
    m_frame.SetOpenFile([this](const QString& path) { opened.append(path); });
  }
  ~AttachmentsFrame() override {
    m_frame.Clear();
    m_visit.reset();
    m_client.reset();
  }

  QString MakeFile(const QString& name, qsizetype size) {
    const QString path = m_folder.Path("files/" + name);
    WriteFile(path, QByteArray(size, 'x'));
    return path;
  }
  void AnswerDialog(const QString& file, const QString& description) {
    m_answers.emplace_back(file, description);
  }
  QStringList Shown(int column) {
    return ListColumn(Child<TKuvoListView>(m_frame, "ListViewAttachments"), column);
  }

  TFrameAttachments m_frame;
  std::unique_ptr<TClient> m_client;
  std::unique_ptr<TVisit> m_visit;
  std::deque<std::pair<QString, QString>> m_answers;
  QStringList asked;
  QStringList opened;
};

/// A file of exactly 10 MiB is added without a question; one byte more
/// asks first, and No adds nothing. The list shows name, description and
/// size text; the dialog starts empty and editable.
TEST_F(AttachmentsFrame, BigFileAsksFirst) {
  m_frame.LoadClient(*m_client, Db());
  AnswerDialog(MakeFile("lähete 'a'.pdf", kBigAttachmentSize), "Lähete\nlääkäriltä");
  m_frame.ButtonAddClick();
  EXPECT_TRUE(ui.questions.isEmpty());
  AnswerDialog(MakeFile("iso.bin", kBigAttachmentSize + 1), "");
  ui.AnswerNext(false);
  m_frame.ButtonAddClick();
  EXPECT_EQ(ui.questions,
            QStringList{"Suuri liitetiedosto: Suurten liitetiedostojen käsittely on hidasta ja "
                        "kasvattaa varmuuskopion kokoa huomattavasti. Jatketaanko silti?"});
  EXPECT_EQ(asked, (QStringList{"|editable", "|editable"}));
  EXPECT_EQ(Shown(2), QStringList{"lähete 'a'.pdf"});
  EXPECT_EQ(Shown(3), QStringList{"Lähete lääkäriltä"});
  EXPECT_EQ(Shown(6), QStringList{"10 MB"});
  EXPECT_EQ(Child<TKuvoListView>(m_frame, "ListViewAttachments").SelectedRow(), 0);
}

/// Attachments of the visit and of the client stay on their own lists.
TEST_F(AttachmentsFrame, VisitAndClientListsAreSeparate) {
  m_frame.LoadVisit(*m_visit, Db());
  AnswerDialog(MakeFile("kuva.png", 1023), "Kuva");
  m_frame.ButtonAddClick();
  EXPECT_EQ(Shown(2), QStringList{"kuva.png"});
  EXPECT_EQ(Shown(6), QStringList{"1023 B"});
  m_frame.LoadClient(*m_client, Db());
  EXPECT_EQ(Child<TKuvoListView>(m_frame, "ListViewAttachments").RowCount(), 0);
  AnswerDialog(MakeFile("lahete.pdf", 2048), "");
  m_frame.ButtonAddClick();
  EXPECT_EQ(Shown(2), QStringList{"lahete.pdf"});
  m_frame.LoadVisit(*m_visit, Db());
  EXPECT_EQ(Shown(2), QStringList{"kuva.png"});
}

/// The dates are the database's UTC clock; the list shows the local day,
/// so a file added soon after local midnight is listed under that day.
TEST_F(AttachmentsFrame, DatesShownAsTheLocalDay) {
  // Finnish time: UTC+2 in winter, with the summer change rule.
  const QByteArray savedZone = qgetenv("TZ");
  const bool hadZone = qEnvironmentVariableIsSet("TZ");
  qputenv("TZ", "EET-2EEST,M3.5.0/3,M10.5.0/4");
  tzset();
  const auto restoreZone = qScopeGuard([&] {
    if (hadZone) {
      qputenv("TZ", savedZone);
    } else {
      qunsetenv("TZ");
    }
    tzset();
  });
  m_frame.LoadClient(*m_client, Db());
  AnswerDialog(MakeFile("yo.txt", 1), "");
  m_frame.ButtonAddClick();
  Db().Exec(
      QStringLiteral("update Attachment set CreateDate = '2026-03-10 22:30:00', "
                     "ChangeDate = '2026-03-10 21:59:59'"));
  m_frame.Refresh();
  EXPECT_EQ(Shown(4), QStringList{"11.3.2026"});
  EXPECT_EQ(Shown(5), QStringList{"10.3.2026"});
}

/// Editing shows the stored name read-only and changes only the
/// description ("Muokattu" stays); deleting asks and No keeps the row.
TEST_F(AttachmentsFrame, EditAndDelete) {
  m_frame.LoadClient(*m_client, Db());
  AnswerDialog(MakeFile("a.txt", 10), "vanha");
  m_frame.ButtonAddClick();
  const QString changed = Shown(5).value(0);
  SetNow(TDateTime::FromDateTime(2026, 4, 1, 8, 0, 0));
  AnswerDialog("", "uusi kuvaus");
  m_frame.ButtonEditClick();
  EXPECT_EQ(asked.last(), "a.txt|readonly");
  EXPECT_EQ(Shown(3), QStringList{"uusi kuvaus"});
  EXPECT_EQ(Shown(5), QStringList{changed});

  ui.AnswerNext(false);
  m_frame.ButtonDeleteClick();
  EXPECT_EQ(Shown(2), QStringList{"a.txt"});
  ui.AnswerNext(true);
  m_frame.ButtonDeleteClick();
  EXPECT_EQ(ui.questions.size(), 2);
  EXPECT_TRUE(ui.questions.last().startsWith("Poista liite: Poistetaanko liitetiedosto?"));
  EXPECT_EQ(Child<TKuvoListView>(m_frame, "ListViewAttachments").RowCount(), 0);
  EXPECT_EQ(Raw("select count(*) from Attachment"), "0");

  // Without a selected row the buttons do nothing.
  m_frame.ButtonEditClick();
  m_frame.ButtonDeleteClick();
  m_frame.ButtonOpenClick();
  m_frame.ButtonSaveClick();
  EXPECT_EQ(ui.questions.size(), 2);
  EXPECT_TRUE(opened.isEmpty());
}

/// Opening writes the attachment under its name into the temporary folder
/// (a second one of the same name replaces the first file) and hands the
/// path to the desktop; saving a copy writes to the chosen path.
TEST_F(AttachmentsFrame, OpenAndSaveCopy) {
  m_frame.LoadClient(*m_client, Db());
  WriteFile(m_folder.Path("one/sama.txt"), "eka");
  WriteFile(m_folder.Path("two/sama.txt"), "toka");
  AnswerDialog(m_folder.Path("one/sama.txt"), "");
  m_frame.ButtonAddClick();
  AnswerDialog(m_folder.Path("two/sama.txt"), "");
  m_frame.ButtonAddClick();
  Child<TKuvoListView>(m_frame, "ListViewAttachments").SelectRow(0);
  emit Child<TKuvoListView>(m_frame, "ListViewAttachments").RowActivated();
  Child<TKuvoListView>(m_frame, "ListViewAttachments").SelectRow(1);
  Child<QPushButton>(m_frame, "ButtonOpenAttachment").click();
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(opened.at(0), opened.at(1));
  EXPECT_EQ(QFileInfo(opened.at(0)).fileName(), "sama.txt");
  EXPECT_EQ(ReadFile(opened.at(1)), "toka");

  QString offered;
  m_frame.SetChooseSaveFile([&](QWidget*, const QString& name) {
    offered = name;
    return m_folder.Path("copy.txt");
  });
  m_frame.ButtonSaveClick();
  EXPECT_EQ(offered, "sama.txt");
  EXPECT_EQ(ReadFile(m_folder.Path("copy.txt")), "toka");
}

/// A cleared frame lists nothing and its buttons do nothing.
TEST_F(AttachmentsFrame, ClearedFrameDoesNothing) {
  m_frame.LoadClient(*m_client, Db());
  AnswerDialog(MakeFile("a.txt", 1), "");
  m_frame.ButtonAddClick();
  m_frame.Clear();
  EXPECT_FALSE(m_frame.IsLoaded());
  EXPECT_EQ(Child<TKuvoListView>(m_frame, "ListViewAttachments").RowCount(), 0);
  EXPECT_FALSE(Child<QPushButton>(m_frame, "ButtonAddAttachment").isEnabled());
  AnswerDialog(MakeFile("b.txt", 1), "");
  m_frame.ButtonAddClick();
  EXPECT_EQ(asked.size(), 1);
  EXPECT_EQ(Raw("select count(*) from Attachment"), "1");
}

/// The attachment dialog returns the file field and the description; the
/// file field of an existing attachment cannot be changed.
TEST_F(ChangeWindows, AttachmentDialogReturnsItsTexts) {
  TAttachmentDialog dialog;
  dialog.SetFileChooser([](QWidget*, const QString& start) {
    EXPECT_EQ(start, QDir::homePath());
    return QStringLiteral("/tmp/valittu.pdf");
  });
  TDialogDriver driver;
  driver.Then([&](QWidget&) {
    EXPECT_FALSE(Child<TKuvoEdit>(dialog, "EditFileName").isReadOnly());
    Child<QToolButton>(dialog, "ButtonBrowse").click();
    Child<TKuvoMemo>(dialog, "MemoDescription").setPlainText("Kuvaus");
    Child<QPushButton>(dialog, "ButtonSave").click();
  });
  QString file;
  QString description;
  EXPECT_TRUE(dialog.Execute(file, description, false));
  EXPECT_EQ(file, "/tmp/valittu.pdf");
  EXPECT_EQ(description, "Kuvaus");

  driver.Then([&](QWidget&) {
    EXPECT_TRUE(Child<TKuvoEdit>(dialog, "EditFileName").isReadOnly());
    EXPECT_TRUE(Child<QToolButton>(dialog, "ButtonBrowse").isHidden());
    Child<TKuvoMemo>(dialog, "MemoDescription").setPlainText("Muutettu");
    Child<QPushButton>(dialog, "ButtonCancel").click();
  });
  EXPECT_FALSE(dialog.Execute(file, description, true));
  EXPECT_EQ(description, "Kuvaus");
}

// --- Guardian dialog -----------------------------------------------------------

class GuardianDialog : public TRecordsTest {
protected:
  int AddClient(const QString& last, const QString& first, const QString& address,
                bool deleted = false) {
    auto client = TClient::CreateNew(Db());
    client->SetLastName(last);
    client->SetFirstNames(first);
    client->SetAddress(address);
    client->Save();
    if (deleted) {
      client->Delete();
    }
    return client->ID();
  }
};

/// The name search leaves deleted clients out; a click on "Osoite" sorts
/// by address, again reverses it, and the selected client stays selected
/// although its row moved; "Valitse" answers its ID, cancel answers 0.
TEST_F(GuardianDialog, SearchSortAndChoose) {
  const int anna = AddClient("Virtanen", "Anna", "Bkatu 2");
  AddClient("Virtanen", "Olli", "Akatu 1");
  AddClient("Virtanen", "Poistettu", "Ckatu", true);
  AddClient("Korhonen", "Kalle", "Akatu 9");

  TFormGuardianSelection form(Db());
  EXPECT_GE(form.minimumWidth(), 610);
  EXPECT_GE(form.minimumHeight(), 265);
  TDialogDriver driver;
  driver.Then([&](QWidget& dialog) {
    EXPECT_EQ(S(dialog.windowTitle()), "Huoltaja");
    Child<TKuvoEdit>(form, "EditName").setText("virt");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&Child<TKuvoEdit>(form, "EditName"), &enter);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(ListColumn(Child<TKuvoListView>(form, "ListViewClients"), 2),
              (QStringList{"Virtanen, Anna", "Virtanen, Olli"}));
    Child<TKuvoListView>(form, "ListViewClients").SelectID(anna);
    form.ListViewClientsColumnClick(3);
    EXPECT_EQ(ListColumn(Child<TKuvoListView>(form, "ListViewClients"), 3),
              (QStringList{"Akatu 1", "Bkatu 2"}));
    form.ListViewClientsColumnClick(3);
    EXPECT_EQ(ListColumn(Child<TKuvoListView>(form, "ListViewClients"), 3),
              (QStringList{"Bkatu 2", "Akatu 1"}));
    EXPECT_FALSE(form.SortAscending());
    form.ListViewClientsColumnClick(2);
    EXPECT_EQ(form.SortType(), cstName);
    EXPECT_FALSE(form.SortAscending());
    EXPECT_EQ(Child<TKuvoListView>(form, "ListViewClients").SelectedID(), anna);
    Child<QPushButton>(form, "ButtonSelect").click();
  });
  EXPECT_EQ(form.SelectGuardian(), anna);
  driver.Then([&](QWidget&) { Child<QPushButton>(form, "ButtonCancel").click(); });
  EXPECT_EQ(form.SelectGuardian(), 0);
  EXPECT_TRUE(driver.Done());
}

}  // namespace
