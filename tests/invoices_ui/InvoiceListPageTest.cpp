// The invoice search and list pages: the terms of "Hae", Enter in a
// field, the column sorts, the deleted invoices, status changes from the
// list, the commands that show the selected invoice first, and the
// requests the pages answer.

#include "tests/invoices_ui/InvoicePagesFixture.h"
#include "tests/support/Widgets.h"

#include "invoicing/Invoices.h"
#include "printouts/Printouts.h"
#include "storage/LocalSettings.h"
#include "ui/controls/KuvoControls.h"
#include "ui/controls/KuvoDateEdit.h"
#include "ui/frontpage/FrontPage.h"
#include "ui/main/IdleTimer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

namespace {

using Lists = InvoicePagesTest;

void PressKey(QWidget& target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(&target, &press);
}

/// "Hae" takes every term from the fields (Include deleted from the list
/// page's check box), shows the list with the first row selected and the
/// count; Enter in a field does the same and a typed date counts.
/// "Tyhjennä hakuehdot" empties the fields and chooses "Avoimet".
TEST_F(Lists, SearchTakesTheFields) {
  const int aino = AddClient("Virtanen", "Aino");
  const int eino = AddClient("Korhonen", "Eino");
  const int first = AddInvoice(aino, {AddVisit(aino, 4550, "Niska")}, isSent);
  AddInvoice(eino, {AddVisit(eino, 3000, "Polvi")}, isSent);
  AddInvoice(aino, {AddVisit(aino, 3000)}, isPaid);

  m_form->ShowPage(pnInvoiceSearch);
  TInvoiceSearchPage& search = SearchPage();
  EXPECT_EQ(search.FocusControl(pnInvoiceSearch),
            &Child<TKuvoEdit>(search, "EditInvoiceSearchName"));
  EXPECT_EQ(Child<TKuvoComboBox>(search, "ComboBoxInvoiceSearchStatus").currentIndex(), issOpen);
  EXPECT_EQ(Child<TKuvoComboBox>(search, "ComboBoxInvoiceSearchStatus").count(), 8);
  Child<TKuvoEdit>(search, "EditInvoiceSearchName").setText("virt");
  Child<TKuvoEdit>(search, "EditInvoiceSearchVisitReason").setText("nis");
  Child<TKuvoDateEdit>(search, "DateEditInvoiceSearchVisitBegin").LineEdit()->setText("1.3.2024");
  PressKey(*Child<TKuvoDateEdit>(search, "DateEditInvoiceSearchVisitBegin").LineEdit(),
           Qt::Key_Return);

  EXPECT_EQ(m_form->CurrentPage(), pnInvoiceList);
  const TInvoices& terms = m_form->Session()->Invoices();
  EXPECT_EQ(S(terms.Name()), "virt");
  EXPECT_EQ(S(terms.VisitReason()), "nis");
  EXPECT_EQ(S(DateToDb(terms.VisitDateFrom())), "2024-03-01 00:00:00");
  EXPECT_FALSE(IsDateSet(terms.VisitDateTo()));
  EXPECT_EQ(terms.Status(), issOpen);
  EXPECT_FALSE(terms.IncludeDeleted());
  EXPECT_EQ(ListedIDs(), QList<int>{first});
  EXPECT_EQ(ListPage().SelectedInvoiceID(), first);
  EXPECT_EQ(S(Child<QLineEdit>(ListPage(), "EditInvoicesFound").text()), "1");
  EXPECT_EQ(ListRow(InvoiceList(), 0),
            (QStringList{"Virtanen, Aino", "15.3.2024", "Lähetetty", MakeReferenceNumber(first)}));

  search.ButtonClearInvoiceSearchTermsClick();
  EXPECT_TRUE(Child<TKuvoEdit>(search, "EditInvoiceSearchName").text().isEmpty());
  EXPECT_TRUE(Child<TKuvoDateEdit>(search, "DateEditInvoiceSearchVisitBegin").IsEmpty());
  Child<TKuvoComboBox>(search, "ComboBoxInvoiceSearchStatus").setCurrentIndex(issAll);
  search.ButtonInvoiceSearchClick();
  EXPECT_EQ(ListedIDs().size(), 3);
  search.ButtonClearInvoiceSearchTermsClick();
  EXPECT_EQ(Child<TKuvoComboBox>(search, "ComboBoxInvoiceSearchStatus").currentIndex(), issOpen);
}

/// A date typed in the invoice search that is no date is reported, and Enter
/// does not search without it; the field keeps its date.
TEST_F(Lists, BadSearchDateIsReported) {
  m_form->ShowPage(pnInvoiceSearch);
  TInvoiceSearchPage& search = SearchPage();
  TKuvoDateEdit& begin = Child<TKuvoDateEdit>(search, "DateEditInvoiceSearchVisitBegin");
  begin.SetDate(TDateTime::FromDate(2024, 3, 1));
  for (const char* typed : {"31.2.2024", "eilen", "2024-13-01"}) {
    SCOPED_TRACE(typed);
    m_ui.messages.clear();
    begin.LineEdit()->setText(QString::fromUtf8(typed));
    PressKey(*begin.LineEdit(), Qt::Key_Return);
    ASSERT_EQ(m_ui.messages.size(), 1);
    EXPECT_TRUE(m_ui.messages[0].startsWith("\"" + QString::fromUtf8(typed) +
                                            "\" ei ole päivämäärä. Kirjoita päivämäärä muodossa "))
        << S(m_ui.messages[0]);
    EXPECT_EQ(m_form->CurrentPage(), pnInvoiceSearch);
    EXPECT_EQ(S(begin.LineEdit()->text()), "1.3.2024");
  }
}

/// Clicking "Päivämäärä" sorts by the send date, first ascending (the
/// column already shows the creation-date order), then descending; another
/// column keeps the direction; the list keeps the search's order and the
/// selected row.
TEST_F(Lists, ColumnClicksSort) {
  const int a = AddClient("Aaltonen", "Aino");
  const int b = AddClient("Bäckman", "Eino");
  const int c = AddClient("Castrén", "Ilona");
  const int late = AddInvoice(a, {AddVisit(a, 1000)}, isUnsent);
  const int early = AddInvoice(b, {AddVisit(b, 1000)}, isUnsent);
  const int middle = AddInvoice(c, {AddVisit(c, 1000)}, isFirstReminder);
  const auto sendOn = [this](int id, int day) {
    auto invoice = Stored(id);
    invoice->SetSendDate(TDateTime::FromDate(2024, 3, day));
    invoice->Save();
  };
  sendOn(late, 10);
  sendOn(early, 2);
  sendOn(middle, 5);
  SearchAll();
  // The initial order: creation date, newest first.
  EXPECT_EQ(ListedIDs(), (QList<int>{middle, early, late}));
  SelectRow(early);

  const struct {
    int column;
    TInvoiceSortType sort;
    bool ascending;
    QList<int> order;
  } clicks[] = {
      {TInvoiceListPage::icDate, istSendDate, true, {early, middle, late}},
      {TInvoiceListPage::icDate, istSendDate, false, {late, middle, early}},
      {TInvoiceListPage::icName, istName, false, {middle, early, late}},
      {TInvoiceListPage::icName, istName, true, {late, early, middle}},
      {TInvoiceListPage::icStatus, istStatus, true, {late, early, middle}},
      {TInvoiceListPage::icReferenceNumber, istReferenceNumber, true, {late, early, middle}},
  };
  QHeaderView* header = InvoiceList().header();
  for (const auto& click : clicks) {
    SCOPED_TRACE(click.column);
    emit header->sectionClicked(click.column);
    EXPECT_EQ(m_form->Session()->Orders().invoiceSort, click.sort);
    EXPECT_EQ(m_form->Session()->Orders().invoiceAscending, click.ascending);
    EXPECT_EQ(ListedIDs(), click.order);
    EXPECT_EQ(ListPage().SelectedInvoiceID(), early);
    EXPECT_EQ(header->sortIndicatorSection(), click.column);
  }
}

/// "Näytä myös poistetut laskut" searches again with the other terms
/// unchanged; a deleted invoice's row is dimmed with the tooltip "Poistettu
/// lasku"; a status change from the list restores a deleted invoice
/// (saving clears the mark) and keeps the row selected.
TEST_F(Lists, DeletedInvoicesAndStatusFromTheList) {
  const int client = AddClient("Virtanen", "Aino");
  const int other = AddClient("Korhonen", "Eino");
  const int gone = AddInvoice(client, {AddVisit(client, 1000)}, isSent);
  AddInvoice(other, {AddVisit(other, 1000)}, isSent);
  Stored(gone)->Delete();
  m_form->ShowPage(pnInvoiceSearch);
  Child<TKuvoEdit>(SearchPage(), "EditInvoiceSearchName").setText("Virtanen");
  SearchPage().ButtonInvoiceSearchClick();
  EXPECT_TRUE(ListedIDs().isEmpty());
  EXPECT_EQ(S(Child<QLineEdit>(ListPage(), "EditInvoicesFound").text()), "0");
  // Nothing selected: the row commands do nothing.
  m_form->Action(maInvoiceStatusPaid)->trigger();
  ListPage().OpenSelectedInvoice();
  EXPECT_EQ(m_form->CurrentPage(), pnInvoiceList);

  Child<QCheckBox>(ListPage(), "CheckBoxShowDeletedInvoices").click();
  EXPECT_TRUE(m_form->Session()->Invoices().IncludeDeleted());
  EXPECT_EQ(S(m_form->Session()->Invoices().Name()), "Virtanen");
  ASSERT_EQ(ListedIDs(), QList<int>{gone});
  const auto toolTip = [this] {
    return InvoiceList().Model().index(0, TInvoiceListPage::icName).data(Qt::ToolTipRole);
  };
  EXPECT_TRUE(InvoiceList().Model().Dimmed(0));
  EXPECT_EQ(S(toolTip().toString()), "Poistettu lasku");
  m_form->Action(maInvoiceStatusSecondReminder)->trigger();
  EXPECT_EQ(Stored(gone)->Status(), isSecondReminder);
  EXPECT_FALSE(Stored(gone)->Deleted());
  EXPECT_EQ(ListPage().SelectedInvoiceID(), gone);
  EXPECT_EQ(S(ListColumn(InvoiceList(), TInvoiceListPage::icStatus).value(0)), "2. huomautus");
  EXPECT_FALSE(InvoiceList().Model().Dimmed(0));
  EXPECT_FALSE(toolTip().isValid());
}

/// A status set from the list on the invoice the data page shows changes
/// that record itself, so its later saves keep the new status, and the data
/// page shows it at once.
TEST_F(Lists, StatusFromTheListOnTheShownInvoice) {
  const int client = AddClient("Virtanen", "Aino");
  const int id = AddInvoice(client, {AddVisit(client, 1000)}, isSent);
  SearchAll();
  SelectRow(id);
  ListPage().OpenSelectedInvoice();
  m_form->GoBack();
  ASSERT_EQ(m_form->CurrentPage(), pnInvoiceList);

  // The pop-up menu's "Tila" items: Mitätöity comes before Maksettu.
  QMenu* status =
      Child<QMenu>(ListPage(), "PopupMenuInvoice").findChild<QMenu*>("MenuItemPopupStatus");
  ASSERT_NE(status, nullptr);
  QStringList texts;
  for (const QAction* action : status->actions()) {
    texts.append(action->text());
  }
  EXPECT_EQ(texts, (QStringList{"Lähettämättä", "Lähetetty", "1. huomautus", "2. huomautus",
                                "Perinnässä", "Mitätöity", "Maksettu"}));
  status->actions().at(6)->trigger();
  EXPECT_EQ(Stored(id)->Status(), isPaid);
  EXPECT_EQ(m_form->Session()->ShownInvoice()->Status(), isPaid);
  EXPECT_EQ(Child<QComboBox>(DataPage(), "ComboBoxInvoiceStatus").currentIndex(), isPaid);

  ListPage().OpenSelectedInvoice();
  Child<TKuvoEdit>(DataPage(), "EditInvoicePhone").setText("050 1");
  Child<TIdleTimer>(*m_form, "IdleTimerSave").Tick();
  EXPECT_EQ(Stored(id)->Status(), isPaid);
  EXPECT_EQ(S(Stored(id)->Phone()), "050 1");
}

/// "Tulosta..." and "Lähetä sähköpostilla..." on the list act on the
/// selected row: it is shown on the data page without leaving the list,
/// the data page's flow runs on it, and the list is refilled.
TEST_F(Lists, PrintAndEmailFromTheList) {
  const int aino = AddClient("Virtanen", "Aino");
  const int eino = AddClient("Korhonen", "Eino");
  const int first = AddInvoice(aino, {AddVisit(aino, 1000)});
  const int second = AddInvoice(eino, {AddVisit(eino, 2000)});
  int previews = 0;
  DataPage().SetPreviewer(
      [&previews](TReport&, QWidget*, const QString&) { return ++previews > 0; });
  SearchAll();
  SelectRow(second);
  ChooseTemplate(0);
  m_form->Action(maPrintInvoice)->trigger();
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(m_form->CurrentPage(), pnInvoiceList);
  EXPECT_EQ(m_form->Session()->ShownInvoice()->ID(), second);
  EXPECT_EQ(Stored(second)->Status(), isSent);
  EXPECT_EQ(ListPage().SelectedInvoiceID(), second);
  EXPECT_EQ(
      S(ListColumn(InvoiceList(), TInvoiceListPage::icStatus).value(InvoiceList().SelectedRow())),
      "Lähetetty");

  m_form->LocalSettings().SetValue(LocalKey::EmailSendMethod, QStringLiteral("external"));
  SelectRow(first);
  ChooseTemplate(0);
  Child<QMenu>(ListPage(), "PopupMenuInvoice").findChild<QAction*>("MenuItemPopupEmail")->trigger();
  EXPECT_EQ(m_form->Session()->ShownInvoice()->ID(), first);
  EXPECT_EQ(m_ui.messages,
            QStringList{"Sähköpostin lähetyskomentoa ei ole määritelty. Tarkista asetukset."});
  EXPECT_EQ(Stored(first)->Status(), isUnsent);
}

/// The list's "Tulosta..." prints the invoice list with the search's terms;
/// walking through the listed invoices makes each the shown one, so the
/// data page shows the last one listed afterwards.
TEST_F(Lists, ListPrintout) {
  const int aino = AddClient("Virtanen", "Aino");
  const int eino = AddClient("Korhonen", "Eino");
  AddInvoice(aino, {AddVisit(aino, 1000)});
  const int last = AddInvoice(eino, {AddVisit(eino, 2000)});
  TPrintouts& printouts = m_form->Session()->Printouts();
  TReport* printed = nullptr;
  DataPage().SetPreviewer([&printed](TReport& report, QWidget*, const QString&) {
    printed = &report;
    return report.Prepare();
  });
  SearchAll();
  ASSERT_EQ(ListedIDs().last(), last);
  ChooseTemplate(0);
  Child<QPushButton>(ListPage(), "ButtonInvoiceListPrint").click();
  EXPECT_EQ(printed, &printouts.frReportInvoiceList);
  ASSERT_FALSE(printouts.State().searchTerms.empty());
  EXPECT_EQ(printouts.State().searchTerms.front(),
            (TSearchTermPair{QStringLiteral("Tila"), QStringLiteral("Kaikki")}));
  EXPECT_EQ(m_form->Session()->ShownInvoice()->ID(), last);
  m_form->ShowPage(pnInvoiceData);
  EXPECT_EQ(S(Child<TKuvoEdit>(DataPage(), "EditInvoiceName").text()), "Korhonen, Eino");
  EXPECT_TRUE(m_ui.messages.isEmpty()) << S(m_ui.messages.join(';'));
}

/// Enter and double click open the selected invoice on page 10; a right
/// press selects the row under the pointer; "Näytä asiakastiedot" of the
/// "Lasku" menu shows the selected invoice first and asks for its client.
TEST_F(Lists, OpeningAndTheClient) {
  const int aino = AddClient("Virtanen", "Aino");
  const int eino = AddClient("Korhonen", "Eino");
  const int first = AddInvoice(aino, {AddVisit(aino, 1000)});
  const int second = AddInvoice(eino, {AddVisit(eino, 2000)});
  int openedClient = 0;
  m_form->Requests().openClient = [&openedClient](int id) { openedClient = id; };
  SearchAll();
  TKuvoListView* list = &InvoiceList();
  // Made in the same second: by name, descending.
  ASSERT_EQ(ListedIDs(), (QList<int>{first, second}));

  list->setFocus();
  PressKey(*list, Qt::Key_Return);
  EXPECT_EQ(m_form->CurrentPage(), pnInvoiceData);
  EXPECT_EQ(m_form->Session()->ShownInvoice()->ID(), first);
  m_form->GoBack();

  list->resize(600, 300);
  const QRect secondRow = list->visualRect(list->Model().index(1, TInvoiceListPage::icName));
  QMouseEvent press(QEvent::MouseButtonPress, secondRow.center(),
                    list->viewport()->mapToGlobal(secondRow.center()), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &press);
  EXPECT_EQ(ListPage().SelectedInvoiceID(), second);

  m_form->Action(maShowInvoiceClient)->trigger();
  EXPECT_EQ(openedClient, eino);
  EXPECT_EQ(m_form->Session()->ShownInvoice()->ID(), second);
  EXPECT_EQ(m_form->CurrentPage(), pnInvoiceList);
}

/// The requests: "Näytä laskut" of a client lists that client's invoices;
/// the front page's open-invoice link shows the search page, clears it,
/// searches the open invoices and shows the list, remembering both pages.
TEST_F(Lists, RequestsAndTheFrontPageLink) {
  const int aino = AddClient("Virtanen", "Aino");
  const int eino = AddClient("Korhonen", "Eino");
  const int open = AddInvoice(aino, {AddVisit(aino, 1000)}, isSent);
  const int paid = AddInvoice(aino, {AddVisit(aino, 2000)}, isPaid);
  const int others = AddInvoice(eino, {AddVisit(eino, 2000)}, isUnsent);

  m_form->Requests().showInvoicesOfClient(aino);
  EXPECT_EQ(m_form->CurrentPage(), pnInvoiceList);
  QList<int> listed = ListedIDs();
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (QList<int>{open, paid}));

  m_form->ShowPage(pnFrontPage);
  Child<TKuvoEdit>(SearchPage(), "EditInvoiceSearchName").setText("Virtanen");
  QLabel* link =
      Child<TFrontPage>(*m_form, "PanelFrontPage").findChild<QLabel*>("LabelFrontPageInvoiceCount");
  ASSERT_NE(link, nullptr);
  QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)),
                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QMouseEvent down(QEvent::MouseButtonPress, QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)),
                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(link, &down);
  QApplication::sendEvent(link, &click);
  EXPECT_EQ(m_form->CurrentPage(), pnInvoiceList);
  EXPECT_TRUE(Child<TKuvoEdit>(SearchPage(), "EditInvoiceSearchName").text().isEmpty());
  // Made in the same second: by name, descending.
  EXPECT_EQ(ListedIDs(), (QList<int>{open, others}));
  EXPECT_EQ(m_form->History().Pages().mid(m_form->History().Count() - 2),
            (QList<TPageNumber>{pnFrontPage, pnInvoiceSearch}));
}

}  // namespace
