// The client search, client list and client data pages in the main
// window: searching and listing, showing and editing a client with the
// periodic save, the guardian and dependents, the visit list, the invoice
// commands, the requests of other pages and the client export.

#include "invoicing/Invoice.h"
#include "printouts/Printouts.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "reportengine/Report.h"
#include "storage/KuvoDatabase.h"
#include "storage/LocalSettings.h"
#include "tests/mainwindow/DialogDriver.h"
#include "tests/support/DatabaseFixtures.h"
#include "tests/support/ListViews.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "ui/MainForm.h"
#include "ui/clients/ClientDataPage.h"
#include "ui/clients/ClientExportDialog.h"
#include "ui/clients/ClientListPage.h"
#include "ui/clients/ClientPages.h"
#include "ui/clients/ClientSearchPage.h"
#include "ui/clients/FormGuardianSelection.h"
#include "ui/controls/KuvoControls.h"
#include "ui/controls/KuvoDateEdit.h"
#include "ui/controls/KuvoMemo.h"
#include "ui/frontpage/FrontPage.h"
#include "ui/main/IdleTimer.h"
#include "ui/printouts/FormReportSelection.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

void Wait(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

void PressKey(QWidget& target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(&target, &press);
}

class ClientPages : public ::testing::Test {
protected:
  ClientPages() {
    TMainFormOptions options;
    options.dataFolder = m_folder.Path();
    options.configureDatabase = [](TKuvoDatabase& db) {
      TKuvoDatabase::TRetryPolicy policy;
      policy.sleeper = [](std::chrono::milliseconds) {};
      db.SetRetryPolicy(policy);
    };
    m_form = std::make_unique<TFormMain>(options);
    m_pages = m_form->findChild<TClientPages*>(QStringLiteral("ClientPages"));
    ui.messages.clear();
  }
  ~ClientPages() override { m_form.reset(); }

  TKuvoDatabase& Db() { return *m_form->Database(); }
  TClientSearchPage& Search() { return *m_pages->SearchPage(); }
  TClientListPage& List() { return *m_pages->ListPage(); }
  TClientDataPage& Data() { return *m_pages->DataPage(); }
  QString DbPath() const { return m_folder.Path("kuvo.db"); }
  QString Raw(const QString& sql) const { return RawValue(DbPath(), sql); }

  int AddClient(const QString& last, const QString& first, int guardianId = 0,
                const QString& email = QString()) {
    auto client = TClient::CreateNew(Db());
    client->SetLastName(last);
    client->SetFirstNames(first);
    client->SetGuardianID(guardianId);
    client->SetEmail(email);
    client->Save();
    return client->ID();
  }
  int AddVisit(int clientId, const QString& date, const QString& reason, int payment = 0) {
    auto visit = TVisit::CreateNew(Db(), clientId);
    visit->SetDate(DbToDate(date));
    visit->SetReason(reason);
    visit->SetPayment(payment);
    visit->Save();
    return visit->ID();
  }
  QString Title() const { return Child<TTitleBar>(*m_form, "PanelTitle").Title(); }
  void SearchAll() {
    Search().ButtonClearSearchTermsClick();
    Search().ButtonSearchClick();
  }

  TTempFolder m_folder;
  TScriptedInteraction ui;
  TClockGuard m_clock{TDateTime::FromDateTime(2026, 3, 10, 9, 30, 0)};
  std::unique_ptr<TFormMain> m_form;
  TClientPages* m_pages = nullptr;
};

/// "Hae" puts the terms into the window's search, shows the list page with
/// its first row selected and the number found; Enter in a text field
/// searches too; "Tyhjennä hakuehdot" empties the terms without searching.
TEST_F(ClientPages, SearchFillsTheList) {
  AddClient("Virtanen", "Maija");
  AddClient("Virtala", "Olli");
  AddClient("Korhonen", "Kalle");
  m_form->ShowPage(pnClientSearch, true);
  Child<TKuvoEdit>(Search(), "EditSearchName").setText("virta");
  PressKey(Child<TKuvoEdit>(Search(), "EditSearchName"), Qt::Key_Return);
  EXPECT_EQ(m_form->CurrentPage(), pnClientList);
  EXPECT_EQ(ListColumn(Child<TKuvoListView>(List(), "ListViewClients"), 2),
            (QStringList{"Virtala, Olli", "Virtanen, Maija"}));
  EXPECT_EQ(Child<TKuvoListView>(List(), "ListViewClients").SelectedRow(), 0);
  EXPECT_EQ(S(Child<QLineEdit>(List(), "EditFoundCount").text()), "2");
  EXPECT_EQ(m_form->History().Pages().last(), pnClientSearch);

  Child<TKuvoDateEdit>(Search(), "DateEditSearchVisitBegin")
      .SetDate(TDateTime::FromDate(2026, 1, 1));
  Child<QCheckBox>(Search(), "CheckBoxSearchUninvoiced").setChecked(true);
  Child<QPushButton>(Search(), "ButtonClearSearchTerms").click();
  EXPECT_EQ(Child<TKuvoEdit>(Search(), "EditSearchName").text(), QString());
  EXPECT_TRUE(Child<TKuvoDateEdit>(Search(), "DateEditSearchVisitBegin").IsEmpty());
  EXPECT_FALSE(Child<QCheckBox>(Search(), "CheckBoxSearchUninvoiced").isChecked());
  EXPECT_EQ(Child<TKuvoListView>(List(), "ListViewClients").RowCount(), 2);  // no search ran
}

/// A refill after a column click keeps the same client selected although
/// its row moved; the same column again reverses the order, another keeps
/// the direction.
TEST_F(ClientPages, ColumnClickKeepsTheSelectedClient) {
  const int early = AddClient("Aalto", "Aino");
  const int late = AddClient("Bäck", "Bert");
  AddVisit(early, "2025-01-01 00:00:00", "Niska");
  AddVisit(late, "2024-01-01 00:00:00", "Selkä");
  SearchAll();
  TKuvoListView& list = Child<TKuvoListView>(List(), "ListViewClients");
  ASSERT_TRUE(list.SelectID(early));
  List().ListViewClientsColumnClick(3);  // first visit, ascending
  EXPECT_EQ(ListColumn(list, 2), (QStringList{"Bäck, Bert", "Aalto, Aino"}));
  EXPECT_EQ(list.SelectedID(), early);
  EXPECT_EQ(list.SelectedRow(), 1);
  EXPECT_EQ(S(ListColumn(list, 3).value(1)), "1.1.2025");
  List().ListViewClientsColumnClick(3);
  EXPECT_EQ(ListColumn(list, 2), (QStringList{"Aalto, Aino", "Bäck, Bert"}));
  EXPECT_FALSE(m_form->Session()->Orders().clientAscending);
  List().ListViewClientsColumnClick(2);
  EXPECT_EQ(m_form->Session()->Orders().clientSort, cstName);
  EXPECT_FALSE(m_form->Session()->Orders().clientAscending);
  EXPECT_EQ(list.SelectedID(), early);
  EXPECT_EQ(ClientSortOfColumn(5), cstLastVisitUserName);
  EXPECT_EQ(ClientSortOfColumn(6), cstDeleted);
  EXPECT_EQ(ClientSortOfColumn(0), cstName);
}

/// "Näytä myös poistetut asiakkaat" searches again with the same terms and
/// marks deleted clients; the popup menu's item follows it.
TEST_F(ClientPages, ShowDeletedClients) {
  AddClient("Virtanen", "Maija");
  auto gone = TClient::Load(Db(), AddClient("Virtanen", "Pekka"));
  gone->Delete();
  gone.reset();
  m_form->ShowPage(pnClientSearch, true);
  Child<TKuvoEdit>(Search(), "EditSearchName").setText("Virtanen");
  Search().ButtonSearchClick();
  EXPECT_EQ(Child<TKuvoListView>(List(), "ListViewClients").RowCount(), 1);
  Child<QCheckBox>(List(), "CheckBoxShowDeletedClients").click();
  EXPECT_EQ(ListColumn(Child<TKuvoListView>(List(), "ListViewClients"), 2),
            (QStringList{"Virtanen, Maija", "Virtanen, Pekka"}));
  EXPECT_EQ(ListColumn(Child<TKuvoListView>(List(), "ListViewClients"), 6),
            (QStringList{"", "poistettu"}));
  EXPECT_TRUE(Child<QMenu>(List(), "PopupMenuClients").actions().last()->isChecked());
  EXPECT_EQ(m_form->CurrentPage(), pnClientList);
}

/// Showing a client fills every editor without marking it modified, even
/// with a guardian and choice fields set.
TEST_F(ClientPages, FillingNeverMarksModified) {
  const int guardian = AddClient("Virtanen", "Maija");
  auto child = TClient::CreateNew(Db());
  child->SetLastName("Virtanen");
  child->SetFirstNames("Ville");
  child->SetAddress("Katu 1\n00100 Helsinki");
  child->SetGender(2);
  child->SetBloodType(3);
  child->SetMaritalStatus(1);
  child->SetAllergies("Pähkinä");
  child->SetGuardianID(guardian);
  child->Save();
  const int id = child->ID();
  child.reset();

  m_pages->OpenClientID(id);
  ASSERT_NE(m_form->Session()->ShownClient(), nullptr);
  EXPECT_FALSE(m_form->Session()->ShownClient()->Modified());
  EXPECT_EQ(m_form->CurrentPage(), pnClientData);
  EXPECT_EQ(S(Title()), "Asiakastiedot - Virtanen, Ville");
  EXPECT_EQ(S(Child<TKuvoMemo>(Data(), "MemoAddress").toPlainText()), "Katu 1\n00100 Helsinki");
  EXPECT_EQ(S(Child<TKuvoComboBox>(Data(), "ComboBoxGender").currentText()), "mies");
  EXPECT_EQ(S(Child<TKuvoComboBox>(Data(), "ComboBoxBloodType").currentText()), "A+");
  EXPECT_EQ(S(Child<TKuvoEdit>(Data(), "EditGuardian").text()), "Virtanen, Maija");
  EXPECT_TRUE(Child<QLabel>(Data(), "LabelGuardian").font().underline());

  // Every editor writes to its own field.
  for (const auto& [editor, logName] : Data().TextEditors()) {
    SCOPED_TRACE(S(logName));
    const QString value = "x" + logName;
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
      edit->setText(value);
    } else {
      static_cast<TKuvoMemo*>(editor)->setPlainText(value);
    }
  }
  m_form->Session()->SaveClient();
  for (const auto& [editor, logName] : Data().TextEditors()) {
    EXPECT_EQ(S(Raw(QStringLiteral("select %1 from Client where ID=%2")
                        .arg(logName == "additionalmedicalinfo" ? "AdditionalMedicalInfo" : logName)
                        .arg(id))),
              S("x" + logName));
  }
}

/// Typing in a field and showing another client within the 5 seconds of
/// the periodic save still saves the first client, and its history gets
/// one entry.
TEST_F(ClientPages, SwitchingClientSavesTheFirst) {
  const int first = AddClient("Virtanen", "Maija");
  const int second = AddClient("Korhonen", "Kalle");
  const QString entries =
      QStringLiteral("select Data from ClientChangeLog where ClientID=%1").arg(first);
  const auto before = RawColumn(DbPath(), entries).size();
  m_pages->OpenClientID(first);
  Child<TKuvoEdit>(Data(), "EditLastName").setText("Virtanen-Laine");
  EXPECT_EQ(S(Title()), "Asiakastiedot - Virtanen-Laine, Maija");
  EXPECT_TRUE(m_form->Session()->ShownClient()->Modified());
  m_pages->OpenClientID(second);
  EXPECT_EQ(Raw(QStringLiteral("select LastName from Client where ID=%1").arg(first)),
            "Virtanen-Laine");
  const QStringList after = RawColumn(DbPath(), entries);
  ASSERT_EQ(after.size(), before + 1);
  EXPECT_TRUE(after.last().contains("<lastname old=\"Virtanen\" new=\"Virtanen-Laine\"/>"));
  EXPECT_EQ(S(Child<TKuvoEdit>(Data(), "EditLastName").text()), "Korhonen");
}

/// Deleting asks nothing and keeps the client shown with the deleted mark
/// in the title; typing then saves it on the next tick and the mark goes.
TEST_F(ClientPages, DeleteThenEditRestores) {
  m_pages->OpenClientID(AddClient("Virtanen", "Maija"));
  const int id = m_form->Session()->ShownClient()->ID();
  Child<QPushButton>(Data(), "ButtonDeleteClient").click();
  EXPECT_TRUE(ui.questions.isEmpty());
  EXPECT_EQ(S(Title()), "Asiakastiedot - Virtanen, Maija (poistettu)");
  EXPECT_EQ(S(m_form->windowTitle()), "Kuvo - Asiakastiedot - Virtanen, Maija (poistettu)");
  EXPECT_EQ(Raw(QStringLiteral("select Deleted from Client where ID=%1").arg(id)), "1");
  Child<TKuvoEdit>(Data(), "EditFirstNames").setText("Maija Liisa");
  EXPECT_TRUE(Child<TIdleTimer>(*m_form, "IdleTimerSave").Tick());
  EXPECT_EQ(S(Title()), "Asiakastiedot - Virtanen, Maija Liisa");
  EXPECT_EQ(Raw(QStringLiteral("select Deleted from Client where ID=%1").arg(id)), "0");
}

/// Undo ("Peru muutokset" of the menu) on the data page brings back the
/// values as loaded and shows them.
TEST_F(ClientPages, UndoShowsTheLoadedValues) {
  m_pages->OpenClientID(AddClient("Virtanen", "Maija"));
  Child<TKuvoEdit>(Data(), "EditLastName").setText("Laine");
  Child<TKuvoComboBox>(Data(), "ComboBoxGender").setCurrentIndex(1);
  ASSERT_TRUE(m_form->Action(maUndo)->isEnabled());
  m_form->Action(maUndo)->trigger();
  EXPECT_EQ(S(Child<TKuvoEdit>(Data(), "EditLastName").text()), "Virtanen");
  EXPECT_EQ(Child<TKuvoComboBox>(Data(), "ComboBoxGender").currentIndex(), 0);
  EXPECT_EQ(S(Title()), "Asiakastiedot - Virtanen, Maija");

  // A save that fails during the undo is shown in the error box; the page
  // keeps the client and its edit.
  Child<TKuvoEdit>(Data(), "EditLastName").setText("Laine");
  Db().Exec(
      QStringLiteral("create trigger RefuseClient before update on Client "
                     "begin select raise(abort, 'refused'); end"));
  m_form->Action(maUndo)->trigger();
  ASSERT_EQ(ui.errors.size(), 1);
  EXPECT_TRUE(ui.errors.first().contains("refused")) << S(ui.errors.first());
  EXPECT_EQ(S(Child<TKuvoEdit>(Data(), "EditLastName").text()), "Laine");
  EXPECT_TRUE(m_form->Session()->ShownClient()->Modified());
  Db().Exec(QStringLiteral("drop trigger RefuseClient"));
}

/// The guardian: a letter typed into the field opens the dialog, whose
/// choice becomes the guardian shown as a link; Backspace removes it and
/// the underline goes at once; the link shows the guardian's own page.
TEST_F(ClientPages, GuardianFieldAndLink) {
  const int guardian = AddClient("Virtanen", "Maija");
  m_pages->OpenClientID(AddClient("Virtanen", "Ville"));
  m_form->show();
  TDialogDriver driver;
  driver.Then([&](QWidget& dialog) {
    auto& form = static_cast<TFormGuardianSelection&>(dialog);
    Child<TKuvoEdit>(form, "EditName").setText("Virtanen, Maija");
    Child<QPushButton>(form, "ButtonSearch").click();
    Child<QPushButton>(form, "ButtonSelect").click();
  });
  PressKey(Child<TKuvoEdit>(Data(), "EditGuardian"), Qt::Key_V);
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(m_form->Session()->ShownClient()->GuardianID(), guardian);
  EXPECT_EQ(S(Child<TKuvoEdit>(Data(), "EditGuardian").text()), "Virtanen, Maija");
  EXPECT_TRUE(Child<QLabel>(Data(), "LabelGuardian").font().underline());

  PressKey(Child<TKuvoEdit>(Data(), "EditGuardian"), Qt::Key_Backspace);
  EXPECT_EQ(m_form->Session()->ShownClient()->GuardianID(), 0);
  EXPECT_EQ(Child<TKuvoEdit>(Data(), "EditGuardian").text(), QString());
  EXPECT_FALSE(Child<QLabel>(Data(), "LabelGuardian").font().underline());

  m_form->Session()->ShownClient()->SetGuardianID(guardian);
  Data().ShowGuardian();
  QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&Child<QLabel>(Data(), "LabelGuardian"), &click);
  EXPECT_EQ(m_form->Session()->ShownClient()->ID(), guardian);
  EXPECT_EQ(ListColumn(Child<TKuvoListView>(Data(), "ListViewDependents"), 2),
            QStringList{"Virtanen, Ville"});
}

/// "Lisää uusi" on the dependents tab makes a new client in the shown
/// client's care on the first tab, the focus in its last name; "Näytä
/// tiedot" shows a dependent; deleted dependents are not listed.
TEST_F(ClientPages, Dependents) {
  const int guardian = AddClient("Virtanen", "Maija");
  auto gone = TClient::Load(Db(), AddClient("Virtanen", "Poistettu", guardian));
  gone->Delete();
  gone.reset();
  AddClient("Virtanen", "Aapo", guardian);
  m_pages->OpenClientID(guardian);
  EXPECT_EQ(ListColumn(Child<TKuvoListView>(Data(), "ListViewDependents"), 2),
            QStringList{"Virtanen, Aapo"});
  Data().ShowSection(TClientDataPage::csDependents);
  Child<QPushButton>(Data(), "ButtonAddDependent").setFocus();
  Child<QPushButton>(Data(), "ButtonAddDependent").click();
  EXPECT_EQ(m_form->focusWidget(), &Child<TKuvoEdit>(Data(), "EditLastName"));
  TClient* added = m_form->Session()->ShownClient();
  ASSERT_NE(added->ID(), guardian);
  EXPECT_EQ(added->GuardianID(), guardian);
  EXPECT_EQ(S(Child<TKuvoEdit>(Data(), "EditGuardian").text()), "Virtanen, Maija");
  EXPECT_EQ(Data().CurrentSection(), TClientDataPage::csBasic);
  Child<TKuvoEdit>(Data(), "EditLastName").setText("Virtanen");
  Child<TKuvoEdit>(Data(), "EditFirstNames").setText("Bea");

  m_pages->OpenClientID(guardian);
  EXPECT_EQ(ListColumn(Child<TKuvoListView>(Data(), "ListViewDependents"), 2),
            (QStringList{"Virtanen, Aapo", "Virtanen, Bea"}));
  Data().ListViewDependentsColumnClick(2);
  EXPECT_EQ(ListColumn(Child<TKuvoListView>(Data(), "ListViewDependents"), 2),
            (QStringList{"Virtanen, Bea", "Virtanen, Aapo"}));
  Child<QPushButton>(Data(), "ButtonShowDependent").click();
  EXPECT_EQ(S(m_form->Session()->ShownClient()->FirstNames()), "Bea");
}

/// The visit list: whole currency units, the deleted mark, the date order
/// with the column clicks; a double click opens the visit only when the
/// 10 ms timer fires, with the row selected at that moment.
TEST_F(ClientPages, VisitListAndDelayedOpen) {
  const int id = AddClient("Virtanen", "Maija");
  const int older = AddVisit(id, "2026-01-05 00:00:00", "Niska", 4599);
  const int newer = AddVisit(id, "2026-02-07 14:30:00", "Selkä", 5000);
  {
    auto gone = TVisit::Load(Db(), AddVisit(id, "2026-03-01 00:00:00", "Poistettu"));
    gone->Delete();
  }
  QList<int> opened;
  m_form->Requests().openVisit = [&](int visitId) { opened.append(visitId); };
  m_pages->OpenClientID(id);
  TKuvoListView& list = Child<TKuvoListView>(Data(), "ListViewVisits");
  EXPECT_EQ(ListColumn(list, 3), (QStringList{"Selkä", "Niska"}));
  EXPECT_EQ(ListColumn(list, 2), (QStringList{"7.2.2026 14.30.00", "5.1.2026"}));
  EXPECT_EQ(ListColumn(list, 4), (QStringList{"50", "45"}));
  Child<QCheckBox>(Data(), "CheckBoxShowDeletedVisits").click();
  EXPECT_EQ(ListColumn(list, 7), (QStringList{"poistettu", "", ""}));
  EXPECT_TRUE(Child<QMenu>(Data(), "PopupMenuVisits").actions().last()->isChecked());

  ASSERT_TRUE(list.SelectID(older));
  Data().ListViewVisitsColumnClick(4);  // payment, keeps descending
  EXPECT_EQ(ListColumn(list, 3), (QStringList{"Selkä", "Niska", "Poistettu"}));
  EXPECT_EQ(list.SelectedID(), older);
  EXPECT_EQ(VisitSortOfColumn(7), vstDeleted);
  EXPECT_EQ(VisitSortOfColumn(6), vstDeleted);
  EXPECT_EQ(VisitSortOfColumn(2), vstDate);

  m_form->show();
  const QRect rect = list.visualRect(list.Model().index(1, 2));
  QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(rect.center()),
                          list.viewport()->mapToGlobal(QPointF(rect.center())), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list.viewport(), &doubleClick);
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_TRUE(Child<QTimer>(Data(), "TimerSelectVisit").isActive());
  list.SelectID(newer);
  Wait(60);
  EXPECT_EQ(opened, QList<int>{newer});
}

/// "Lisää käynti" makes a visit of the shown client with the first visit
/// type, saves it with its first history entry and opens it.
TEST_F(ClientPages, AddVisitOpensIt) {
  const int id = AddClient("Virtanen", "Maija");
  QList<int> opened;
  m_form->Requests().openVisit = [&](int visitId) { opened.append(visitId); };
  m_pages->OpenClientID(id);
  Child<QPushButton>(Data(), "ButtonAddVisit").click();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(Raw(QStringLiteral("select ClientID from Visit where ID=%1").arg(opened.first())),
            QString::number(id));
  EXPECT_EQ(Raw(QStringLiteral("select count(*) from VisitChangeLog where VisitID=%1")
                    .arg(opened.first())),
            "1");
  EXPECT_NE(Raw(QStringLiteral("select DisplayFields1 from Visit where ID=%1").arg(opened.first())),
            QString());
  EXPECT_EQ(Child<TKuvoListView>(Data(), "ListViewVisits").SelectedID(), opened.first());
}

/// "Tee lasku käynneistä" from the data page makes the invoice and asks the
/// invoice page to show it as made for the shown client; with nothing to
/// invoice the user is told so and nothing opens.
TEST_F(ClientPages, InvoiceVisits) {
  const int id = AddClient("Virtanen", "Maija");
  QList<std::pair<int, bool>> opened;
  m_form->Requests().openInvoice = [&](int invoiceId, bool forClient) {
    opened.append({invoiceId, forClient});
  };
  m_pages->OpenClientID(id);
  m_form->Action(maInvoiceVisits)->trigger();
  EXPECT_EQ(ui.messages, QStringList{"Ei laskutettavia käyntejä"});
  EXPECT_TRUE(opened.isEmpty());

  AddVisit(id, "2026-03-01 00:00:00", "Niska", 5000);
  m_form->Action(maInvoiceVisits)->trigger();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(opened.first().second);
  ASSERT_NE(m_form->Session()->ShownInvoice(), nullptr);
  EXPECT_EQ(m_form->Session()->ShownInvoice()->ID(), opened.first().first);

  // From the list the selected row's client is invoiced.
  const int other = AddClient("Korhonen", "Kalle");
  AddVisit(other, "2026-03-02 00:00:00", "Selkä", 3000);
  SearchAll();
  Child<TKuvoListView>(List(), "ListViewClients").SelectID(other);
  m_form->Action(maInvoiceVisits)->trigger();
  ASSERT_EQ(opened.size(), 2);
  ASSERT_EQ(m_form->Session()->ShownInvoice()->ID(), opened.last().first);
  EXPECT_EQ(S(m_form->Session()->ShownInvoice()->Name()), "Korhonen, Kalle");
}

/// With "Erilliset välilehdet" unchecked the data page is one scrolling
/// column with four title bars and the setting is stored; checked again it
/// has five tabs that Ctrl+Tab moves through.
TEST_F(ClientPages, OneColumnOrTabs) {
  m_pages->OpenClientID(AddClient("Virtanen", "Maija"));
  m_form->show();
  EXPECT_TRUE(Child<QTabWidget>(Data(), "PageControlClient").isVisible());
  EXPECT_EQ(Child<QTabWidget>(Data(), "PageControlClient").count(), 5);
  Child<QCheckBox>(Data(), "CheckBoxClientTabs").click();
  EXPECT_FALSE(m_form->LocalSettings().GetValue(LocalKey::ClientTabs, true));
  EXPECT_FALSE(Child<QTabWidget>(Data(), "PageControlClient").isVisible());
  EXPECT_TRUE(Child<TKuvoScrollBox>(Data(), "ScrollBoxClient").isVisible());
  for (const char* bar :
       {"LabelTitleHealth", "LabelTitleMedical", "LabelTitleDependents", "LabelTitleAttachments"}) {
    EXPECT_TRUE(Child<QLabel>(Data(), bar).isVisible()) << bar;
  }
  for (const char* section : {"PanelClientBasic", "PanelClientHealth", "PanelClientMedical",
                              "PanelClientDependents", "PanelClientAttachments"}) {
    EXPECT_TRUE(Child<QWidget>(Data(), section).isVisible()) << section;
  }
  EXPECT_EQ(Child<QWidget>(Data(), "PanelClientDependents").height(),
            TClientDataPage::kColumnListHeight);
  EXPECT_EQ(Data().CtrlTabTabs(), nullptr);

  Child<QCheckBox>(Data(), "CheckBoxClientTabs").click();
  EXPECT_TRUE(Child<QTabWidget>(Data(), "PageControlClient").isVisible());
  EXPECT_TRUE(Child<TKuvoEdit>(Data(), "EditLastName").isVisible());
  PressKey(Child<TKuvoEdit>(Data(), "EditLastName"), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(Child<QTabWidget>(Data(), "PageControlClient").currentIndex(), 1);
  PressKey(Child<QTabWidget>(Data(), "PageControlClient"), Qt::Key_Backtab,
           Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Child<QTabWidget>(Data(), "PageControlClient").currentIndex(), 0);
}

/// The requests of other pages: openClient shows the data page; a visit
/// of the shown client written elsewhere (and announced by the session)
/// lists at once; the front page's client count lists every client.
TEST_F(ClientPages, RequestsAndFrontPageLink) {
  const int id = AddClient("Virtanen", "Maija");
  AddClient("Korhonen", "Kalle");
  m_form->Requests().openClient(id);
  EXPECT_EQ(m_form->CurrentPage(), pnClientData);
  EXPECT_EQ(m_form->Session()->ShownClient()->ID(), id);
  EXPECT_EQ(Child<TKuvoListView>(Data(), "ListViewVisits").RowCount(), 0);
  const int visitId = AddVisit(id, "2026-03-01 00:00:00", "Niska");
  m_form->Session()->NoteChanged({rkVisit, visitId, {}, id});
  EXPECT_EQ(Child<TKuvoListView>(Data(), "ListViewVisits").RowCount(), 1);

  m_form->ShowPage(pnFrontPage, true);
  Child<TKuvoEdit>(Search(), "EditSearchName").setText("Kor");
  auto* link = Child<TFrontPage>(*m_form, "PanelFrontPage")
                   .findChild<QLabel*>(QStringLiteral("LabelFrontPageClientCount"));
  QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(link, &click);
  EXPECT_EQ(m_form->CurrentPage(), pnClientList);
  EXPECT_EQ(Child<TKuvoListView>(List(), "ListViewClients").RowCount(), 2);
  EXPECT_EQ(Child<TKuvoEdit>(Search(), "EditSearchName").text(), QString());
  EXPECT_EQ(m_form->History().Pages().mid(m_form->History().Count() - 2),
            (QList<TPageNumber>{pnFrontPage, pnClientSearch}));
}

/// The client export with only "Sähköpostiosoite" chosen leaves out
/// clients without an e-mail address; a cancelled file choice returns to
/// the dialog; the choices stay for the next export, where a name with a
/// comma is quoted.
TEST_F(ClientPages, ClientExport) {
  AddClient("Virtanen", "Maija", 0, "maija@example.fi");
  AddClient("Korhonen", "Kalle");
  SearchAll();
  TClientExportDialog& dialog = List().ExportDialog();
  const QString path = m_folder.Path("asiakkaat.csv");
  int asked = 0;
  dialog.SetChooseFile([&](QWidget*) { return ++asked == 1 ? QString() : path; });
  TKuvoListView& fields = Child<TKuvoListView>(dialog, "CheckListBoxExportFields");
  QPushButton& ok = Child<QPushButton>(dialog, "ButtonOK");
  TDialogDriver driver;
  driver.Then([&](QWidget&) {
    EXPECT_EQ(ListColumn(fields, 0),
              (QStringList{"Asiakkaan nimi", "Sähköpostiosoite", "Puhelinnumero", "Osoite"}));
    EXPECT_TRUE(ListChecked(fields, 1));
    EXPECT_FALSE(ListChecked(fields, 0));
    EXPECT_FALSE(Child<QCheckBox>(dialog, "CheckBoxTitleLine").isChecked());
    ok.click();  // the file choice is cancelled: the dialog stays
    EXPECT_TRUE(dialog.isVisible());
    ok.click();
  });
  Child<QPushButton>(List(), "ButtonExportClients").click();
  EXPECT_EQ(ui.messages, QStringList{"Vienti valmis"});
  EXPECT_EQ(ReadFile(path), "maija@example.fi\n");

  driver.Then([&](QWidget&) {
    EXPECT_TRUE(ListChecked(fields, 1));
    CheckListRow(fields, 0, true);
    ok.click();
  });
  Child<QPushButton>(List(), "ButtonExportClients").click();
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(ReadFile(path), "\"Korhonen, Kalle\",\n\"Virtanen, Maija\",maija@example.fi\n");
}

/// The visit list's popup commands go to the visit editor through the
/// requests: a separate window for the selected visit, and a copy that is
/// opened through the select-visit timer once made.
TEST_F(ClientPages, VisitPopupCommands) {
  const int id = AddClient("Virtanen", "Maija");
  const int visit = AddVisit(id, "2026-03-01 00:00:00", "Niska");
  QList<int> windows;
  QList<int> opened;
  int copied = 0;
  m_form->Requests().openVisitInWindow = [&](int visitId) { windows.append(visitId); };
  m_form->Requests().openVisit = [&](int visitId) { opened.append(visitId); };
  m_form->Requests().copyVisit = [&](int visitId) {
    copied = visitId;
    return AddVisit(id, "2026-03-10 00:00:00", "Niska, kopio");
  };
  m_pages->OpenClientID(id);
  m_form->Action(maOpenVisitInNewWindow)->trigger();
  EXPECT_EQ(windows, QList<int>{visit});
  Data().CopyVisit();
  EXPECT_EQ(copied, visit);
  EXPECT_EQ(Child<TKuvoListView>(Data(), "ListViewVisits").RowCount(), 2);
  Wait(60);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_NE(opened.first(), visit);
  EXPECT_EQ(Raw(QStringLiteral("select Reason from Visit where ID=%1").arg(opened.first())),
            "Niska, kopio");
}

/// The printouts of the "Asiakas" menu: the chooser of the kind first
/// (Peruuta prints nothing), then the preview. The client list printout
/// shows each listed client in turn, and the data page then shows the
/// client the window holds.
TEST_F(ClientPages, ClientAndClientListPrintouts) {
  const int first = AddClient("Aalto", "Aino");
  const int last = AddClient("Virtanen", "Maija");
  AddVisit(last, "2026-03-01 00:00:00", "Niska");
  QStringList printed;
  m_pages->SetPreview([&](TReport& report) {
    printed.append(&report == &m_form->Session()->Printouts().frReportClient ? "client" : "list");
    return report.Prepare();
  });
  m_pages->OpenClientID(first);
  TDialogDriver driver;
  driver.Then([](QWidget& dialog) { Child<QPushButton>(dialog, "Button2").click(); });
  Child<QPushButton>(Data(), "ButtonPrintClient").click();
  EXPECT_TRUE(printed.isEmpty());
  driver.Then([](QWidget& dialog) { Child<QPushButton>(dialog, "Button1").click(); });
  m_form->Action(maPrintClient)->trigger();
  EXPECT_EQ(printed, QStringList{"client"});

  SearchAll();
  driver.Then([](QWidget& dialog) { Child<QPushButton>(dialog, "Button1").click(); });
  Child<QPushButton>(List(), "ButtonPrintClientList").click();
  EXPECT_TRUE(driver.Done());
  EXPECT_EQ(printed, (QStringList{"client", "list"}));
  EXPECT_TRUE(ui.errors.isEmpty());
  ASSERT_EQ(m_form->Session()->ShownClient()->ID(), last);
  Child<TKuvoListView>(List(), "ListViewClients").SelectID(first);
  m_form->ShowPage(pnClientData, true);
  EXPECT_EQ(S(Child<TKuvoEdit>(Data(), "EditLastName").text()), "Virtanen");
  EXPECT_EQ(Child<TKuvoListView>(Data(), "ListViewVisits").RowCount(), 1);
}

}  // namespace
