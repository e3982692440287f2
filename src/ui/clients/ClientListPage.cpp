/*
 * Shows the session's client search result as a list, with the found count, the show-deleted
 * switch and command buttons. The list view reads each cell through lambdas over
 * session.Clients(), so a refill after the session searches again shows the new result without
 * copying rows. Fill refills and then marks the sort column from session.Orders(). A column click
 * changes those orders and re-runs the search. The deleted check box and its popup menu twin are
 * kept in step, and the print and invoice buttons fire the host window's actions. Show and add go
 * to the window as signals, and the export dialog is made on first use.
 */
#include "ui/clients/ClientListPage.h"

#include "foundation/Guarded.h"
#include "foundation/Messages.h"
#include "foundation/Utils.h"
#include "records/Client.h"
#include "session/Session.h"
#include "storage/Practice.h"
#include "ui/clients/ClientExportDialog.h"
#include "ui/controls/FlowLayout.h"
#include "ui/controls/PageLook.h"
#include "ui/lists/KuvoListView.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These column numbers are counted the way the list view counts them; the five columns passed to
// SetColumns start at kNameColumn.
constexpr int kNameColumn = 2;
constexpr int kFirstVisitColumn = 3;
constexpr int kLastVisitColumn = 4;
constexpr int kUserNameColumn = 5;
constexpr int kDeletedColumn = 6;

// Maps a sort key to the column that carries the sort mark. Keys without a column of their own,
// such as cstName and cstLastVisitUserName, mark the name column.
int ClientSortColumn(TClientSortType sort) {
  switch (sort) {
    case cstFirstVisit:
      return kFirstVisitColumn;
    case cstLastVisit:
      return kLastVisitColumn;
    case cstDeleted:
      return kDeletedColumn;
    default:
      return kNameColumn;
  }
}

}  // namespace

// Maps a column to a sort key: columns 0 to 2 and any unknown number give cstName. Column 5 gives
// cstLastVisitUserName, whose mark ClientSortColumn then puts on column 2.
TClientSortType ClientSortOfColumn(int column) {
  switch (column) {
    case kFirstVisitColumn:
      return cstFirstVisit;
    case kLastVisitColumn:
      return cstLastVisit;
    case kUserNameColumn:
      return cstLastVisitUserName;
    case kDeletedColumn:
      return cstDeleted;
    default:
      return cstName;
  }
}

TClientListPage::TClientListPage(const TPageContext& context, QWidget* parent)
    : TPagePanel(parent),
      m_context(context),
      m_listViewClients(new TKuvoListView(this)),
      m_editFoundCount(new QLineEdit(this)),
      m_checkShowDeleted(new QCheckBox(tr("Näytä myös poistetut asiakkaat"), this)),
      m_buttonShow(PageLook::Button(tr("Näytä"), "ButtonShowClient", this, true)),
      m_buttonAdd(PageLook::Button(tr("Lisää asiakas"), "ButtonAddClientFromList", this)),
      m_buttonPrint(PageLook::Button(tr("Tulosta..."), "ButtonPrintClientList", this)),
      m_buttonInvoice(
          PageLook::Button(tr("Tee lasku käynneistä"), "ButtonInvoiceClientVisits", this)),
      m_buttonEmailInvoice(
          PageLook::Button(tr("Lasku sähköpostilla..."), "ButtonEmailClientInvoice", this)),
      m_buttonShowInvoices(PageLook::Button(tr("Näytä laskut"), "ButtonShowClientInvoices", this)),
      m_buttonExport(PageLook::Button(tr("Vie tietoja..."), "ButtonExportClients", this)),
      m_popupMenu(new QMenu(this)) {
  setObjectName(QStringLiteral("PanelClientList"));
  TPageHost& host = m_context.host;

  m_editFoundCount->setObjectName(QStringLiteral("EditFoundCount"));
  m_editFoundCount->setReadOnly(true);
  m_editFoundCount->setFocusPolicy(Qt::ClickFocus);
  m_editFoundCount->setFixedWidth(80);
  m_editFoundCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  PageLook::MarkReadOnly(*m_editFoundCount);
  m_checkShowDeleted->setObjectName(QStringLiteral("CheckBoxShowDeletedClients"));

  m_listViewClients->setObjectName(QStringLiteral("ListViewClients"));
  // The rows are the session's search result, read as they are shown.
  const TClients& clients = m_context.session.Clients();
  // The deleted-mark text is looked up once here and copied into the lambda.
  const QString deleted = Msg("rsdeleted");
  m_listViewClients->SetColumns({
      {tr("Nimi"), 340, false,
       [&clients](int row) {
         return JoinNonEmpty(clients.LastName(row), clients.FirstNames(row));
       }},
      {tr("Ensimmäinen käynti"), 150, false,
       [&clients](int row) { return DateToText(clients.FirstVisitDate(row)); }},
      {tr("Viimeisin käynti"), 150, false,
       [&clients](int row) { return DateToText(clients.LastVisitDate(row)); }},
      {QString(), 40, false, {}},
      {QString(), 0, false,
       [&clients, deleted](int row) { return clients.Deleted(row) ? deleted : QString(); }},
  });
  // The list asks for the row count, each row's ID and deleted flag through these callbacks
  // instead of keeping its own copy.
  m_listViewClients->SetSource([&clients] { return clients.Count(); },
                               [&clients](int row) { return clients.ID(row); },
                               [&clients](int row) { return clients.Deleted(row); });
  // Before the first Fill, the list is marked as sorted by name, ascending.
  m_listViewClients->ShowSortColumn(kNameColumn, true);

  m_popupMenu->setObjectName(QStringLiteral("PopupMenuClients"));
  m_popupMenu->addAction(tr("Näytä asiakas"), this, Guarded([this] { ButtonShowClientClick(); }));
  m_popupMenu->addAction(tr("Lisää uusi asiakas"), this, &TClientListPage::AddClientRequested);
  m_popupMenu->addSeparator();
  m_menuShowDeleted = m_popupMenu->addAction(tr("Näytä poistetut asiakkaat"));
  m_menuShowDeleted->setCheckable(true);
  // The menu item sets the check box and runs the same handler, which sets the menu check from the
  // box, so the two always agree.
  connect(m_menuShowDeleted, &QAction::triggered, this, Guarded([this](bool checked) {
            m_checkShowDeleted->setChecked(checked);
            CheckBoxShowDeletedClientsClick();
          }));
  m_listViewClients->SetPopupMenu(m_popupMenu);

  auto* top = new QHBoxLayout;
  top->setSpacing(PageLook::kSpacing);
  auto* labelFound = new QLabel(tr("Löytyneitä"), this);
  labelFound->setBuddy(m_editFoundCount);
  top->addWidget(labelFound);
  top->addWidget(m_editFoundCount);
  top->addSpacing(24);
  top->addWidget(m_checkShowDeleted);
  top->addStretch(1);

  TFlowLayout* buttons = PageLook::ButtonRow();
  buttons->addWidget(m_buttonShow);
  buttons->addWidget(m_buttonAdd);
  buttons->addWidget(m_buttonInvoice);
  buttons->addWidget(m_buttonEmailInvoice);
  buttons->addWidget(m_buttonShowInvoices);
  buttons->AddStretch();
  buttons->addWidget(m_buttonPrint);
  buttons->addWidget(m_buttonExport);

  auto* layout = new QVBoxLayout(PageLook::ScrollingSheet(*this, "ScrollBoxClientList"));
  layout->setContentsMargins(PageLook::kPageMargin, 10, PageLook::kPageMargin,
                             PageLook::kPageMargin);
  layout->setSpacing(8);
  layout->addLayout(top);
  layout->addWidget(m_listViewClients, 1);
  layout->addLayout(buttons);

  connect(m_listViewClients, &TKuvoListView::RowActivated, this,
          Guarded([this] { ButtonShowClientClick(); }));
  connect(m_listViewClients, &TKuvoListView::ColumnClicked, this,
          Guarded([this](int column) { ListViewClientsColumnClick(column); }));
  connect(m_checkShowDeleted, &QCheckBox::clicked, this,
          Guarded([this] { CheckBoxShowDeletedClientsClick(); }));
  connect(m_buttonShow, &QPushButton::clicked, this, Guarded([this] { ButtonShowClientClick(); }));
  connect(m_buttonAdd, &QPushButton::clicked, this, &TClientListPage::AddClientRequested);
  connect(m_buttonExport, &QPushButton::clicked, this,
          Guarded([this] { ButtonExportClientsClick(); }));
  // The buttons run the menu's actions, so they follow them.
  const struct {
    QPushButton* button;
    TMainAction action;
  } commands[] = {{m_buttonPrint, maPrintClientList},
                  {m_buttonInvoice, maInvoiceVisits},
                  {m_buttonEmailInvoice, maEmailInvoice},
                  {m_buttonShowInvoices, maShowClientInvoices}};
  for (const auto& command : commands) {
    QAction* action = host.Action(command.action);
    connect(command.button, &QPushButton::clicked, action, &QAction::trigger);
  }
}

TClientListPage::~TClientListPage() = default;

void TClientListPage::Refresh(TPageNumber) {
  Requery();
}

QWidget* TClientListPage::FocusControl(TPageNumber) const {
  return m_listViewClients;
}

bool TClientListPage::ShowDeleted() const {
  return m_checkShowDeleted->isChecked();
}

int TClientListPage::SelectedClientID() const {
  return m_listViewClients->SelectedID();
}

void TClientListPage::Fill(bool keepSelection) {
  m_listViewClients->Refill(keepSelection);
  const TListOrders& orders = m_context.session.Orders();
  m_listViewClients->ShowSortColumn(ClientSortColumn(orders.clientSort), orders.clientAscending);
  // QLocale formats the count with the user's digit grouping.
  m_editFoundCount->setText(QLocale().toString(m_context.session.Clients().Count()));
}

void TClientListPage::Requery() {
  m_context.session.SearchClientsAgain();
  Fill(true);
}

void TClientListPage::ListViewClientsColumnClick(int column) {
  TListOrders& orders = m_context.session.Orders();
  const TClientSortType sort = ClientSortOfColumn(column);
  // Clicking the current sort's column flips the direction; a new column keeps the old direction
  // flag. Example: name ascending, click column 3 gives first visit ascending, click 3 again gives
  // descending, then click 2 gives name descending.
  if (sort == orders.clientSort) {
    orders.clientAscending = !orders.clientAscending;
  }
  orders.clientSort = sort;
  Requery();
}

void TClientListPage::ButtonShowClientClick() {
  const int clientId = m_listViewClients->SelectedID();
  // SelectedID returns -1 with no selection, so nothing is emitted then.
  if (clientId > 0) {
    emit OpenClientRequested(clientId);
  }
}

void TClientListPage::CheckBoxShowDeletedClientsClick() {
  m_menuShowDeleted->setChecked(m_checkShowDeleted->isChecked());
  TSession& session = m_context.session;
  session.SetClientSearchShowDeleted(m_checkShowDeleted->isChecked());
  session.SearchClientsAgain();
  // Selection is not kept because the rows changed with the new search terms.
  Fill(false);
  m_context.host.ShowPage(pnClientList, true);
}

TClientExportDialog& TClientListPage::ExportDialog() {
  // Created once with the window as parent, so Qt deletes it with the window. It holds the
  // database and client-list references taken here, and later exports read that same TClients
  // object.
  if (!m_exportDialog) {
    m_exportDialog = new TClientExportDialog(m_context.practice.Database(),
                                             m_context.session.Clients(), window());
  }
  return *m_exportDialog;
}

void TClientListPage::ButtonExportClientsClick() {
  // The result is ignored; the list needs no refresh after an export.
  ExportDialog().Execute();
}
