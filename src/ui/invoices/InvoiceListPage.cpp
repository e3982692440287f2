/*
 * Builds and drives the invoice list page. The list view reads each row straight from the
 * session's TInvoices search result. Each command either reruns that search through Search or
 * passes the selected invoice to the data page; Search copies the deleted-invoices check box into
 * the terms, searches and refills. Sorting is kept in the session's list orders and mapped between
 * sort types and columns by the two helpers at the top; a column click changes it before searching
 * again. Initialize registers the "Lasku" menu actions with the page host once, routing each by
 * the page currently shown.
 */
#include "ui/invoices/InvoiceListPage.h"

#include "foundation/DateTime.h"
#include "foundation/Guarded.h"
#include "foundation/Utils.h"
#include "invoicing/Invoice.h"
#include "invoicing/Invoices.h"
#include "printouts/Printouts.h"
#include "printouts/Reports.h"
#include "reportdesigner/ReportPreview.h"
#include "session/Session.h"
#include "storage/Practice.h"
#include "ui/controls/FlowLayout.h"
#include "ui/controls/KuvoControls.h"
#include "ui/controls/PageLook.h"
#include "ui/invoices/InvoiceDataPage.h"
#include "ui/invoices/InvoiceExportDialog.h"
#include "ui/lists/KuvoListView.h"
#include "ui/printouts/FormReportSelection.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace PageLook;

namespace {

// The column that shows a sort: the date column serves both the creation
// date it shows and the send date it sorts by; -1 for sorts no column has.
int SortColumn(TInvoiceSortType sort) {
  switch (sort) {
    case istName:
      return TInvoiceListPage::icName;
    case istCreateDate:
    // Both date sorts map to the date column, so the sort indicator and the flip check in the
    // column-click handler treat either sort as that column.
    case istSendDate:
      return TInvoiceListPage::icDate;
    case istStatus:
      return TInvoiceListPage::icStatus;
    case istReferenceNumber:
      return TInvoiceListPage::icReferenceNumber;
    // Sort types with no column give -1, which is passed to ShowSortColumn as it is.
    default:
      return -1;
  }
}

// This is the reverse mapping: a click on the date column always sorts by send date, and any
// column not listed here, hidden ones included, sorts by name.
TInvoiceSortType ColumnSort(int column) {
  switch (column) {
    case TInvoiceListPage::icStatus:
      return istStatus;
    case TInvoiceListPage::icReferenceNumber:
      return istReferenceNumber;
    case TInvoiceListPage::icDate:
      return istSendDate;
    default:
      return istName;
  }
}

}  // namespace

TInvoiceListPage::TInvoiceListPage(const TPageContext& context, TInvoiceDataPage& dataPage,
                                   QWidget* parent)
    : TPagePanel(parent),
      m_practice(context.practice),
      m_session(context.session),
      m_host(context.host),
      m_dataPage(dataPage) {
  setObjectName(QStringLiteral("PanelInvoiceList"));
  BuildPage();
  BuildPopupMenu();
}

void TInvoiceListPage::BuildPage() {
  // In a window too small for the page, the page scrolls as a whole.
  QWidget* sheet = ScrollingSheet(*this, "ScrollBoxInvoiceList", "TabSheetInvoiceList");

  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  auto* countLabel = new QLabel(tr("Löytyneitä"), sheet);
  m_editCount = ReadOnlyEdit("EditInvoicesFound", sheet);
  m_editCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_editCount->setFixedWidth(80);
  m_checkShowDeleted = new QCheckBox(tr("Näytä myös poistetut laskut"), sheet);
  m_checkShowDeleted->setObjectName(QStringLiteral("CheckBoxShowDeletedInvoices"));
  top->addWidget(countLabel);
  top->addWidget(m_editCount);
  top->addStretch();
  top->addWidget(m_checkShowDeleted);

  m_list = new TKuvoListView(sheet);
  m_list->setObjectName(QStringLiteral("ListViewInvoices"));
  // The session's search result, read as it is shown.
  const TInvoices& invoices = m_session.Invoices();
  // Each cell text is computed from the row index when the view asks for it, through the captured
  // reference to the session's TInvoices, so no copy of the rows is kept on this page.
  m_list->SetColumns({
      {tr("Nimi"), 250, false,
       [&invoices](int row) {
         return JoinNonEmpty(invoices.LastName(row), invoices.FirstNames(row));
       }},
      {tr("Päivämäärä"), 140, false,
       [&invoices](int row) { return DateToText(invoices.CreateDate(row)); }},
      {tr("Tila"), 150, false, [&invoices](int row) { return invoices.StatusText(row); }},
      {tr("Viitenumero"), 0, false, [&invoices](int row) { return invoices.ReferenceNumber(row); }},
  });
  // These give the row count, the ID used for SelectedID and for keeping the selection, and the
  // deleted flag per row, all read from the same result.
  m_list->SetSource([&invoices] { return invoices.Count(); },
                    [&invoices](int row) { return invoices.ID(row); },
                    [&invoices](int row) { return invoices.Deleted(row); });
  m_list->Model().SetDimmedToolTip(tr("Poistettu lasku"));
  // A search started elsewhere through the session refills the list, keeping the selected row when
  // it is still in the result.
  connect(&m_session, &TSession::InvoicesSearched, this, Guarded([this] { FillList(true); }));

  auto* layout = new QVBoxLayout;
  SetPageMargins(*layout);
  layout->addLayout(top);
  layout->addWidget(m_list, 1);

  TFlowLayout* buttons = nullptr;
  // ButtonBar fills in the flow layout through the reference argument; the buttons below go into
  // it.
  QWidget* bar = ButtonBar(sheet, buttons);
  m_buttonShow = Button(tr("Näytä"), "ButtonShowInvoice", bar);
  m_buttonPrint = Button(tr("Tulosta..."), "ButtonInvoiceListPrint", bar);
  m_buttonExport = Button(tr("Vie tietoja..."), "ButtonInvoiceListExport", bar);
  buttons->addWidget(m_buttonShow);
  buttons->AddStretch();
  buttons->addWidget(m_buttonPrint);
  buttons->addWidget(m_buttonExport);

  auto* sheetLayout = new QVBoxLayout(sheet);
  sheetLayout->setContentsMargins(0, 0, 0, 0);
  sheetLayout->setSpacing(0);
  // The list's layout gets stretch 1, so it takes the spare height while the button bar keeps its
  // own height at the bottom.
  sheetLayout->addLayout(layout, 1);
  sheetLayout->addWidget(bar);
  m_list->setMinimumHeight(120);

  connect(m_checkShowDeleted, &QCheckBox::clicked, this,
          Guarded([this] { CheckBoxShowDeletedInvoicesClick(); }));
  connect(m_list, &TKuvoListView::ColumnClicked, this,
          Guarded([this](int column) { ListViewInvoicesColumnClick(column); }));
  // Activating a row and the Näytä button share one handler.
  connect(m_list, &TKuvoListView::RowActivated, this, Guarded([this] { OpenSelectedInvoice(); }));
  connect(m_buttonShow, &QPushButton::clicked, this, Guarded([this] { OpenSelectedInvoice(); }));
  connect(m_buttonPrint, &QPushButton::clicked, this,
          Guarded([this] { ButtonInvoiceListPrintClick(); }));
  connect(m_buttonExport, &QPushButton::clicked, this,
          Guarded([this] { ButtonInvoiceListExportClick(); }));
}

void TInvoiceListPage::BuildPopupMenu() {
  m_popup = new QMenu(this);
  m_popup->setObjectName(QStringLiteral("PopupMenuInvoice"));
  m_popup->addAction(tr("Näytä lasku"), this, Guarded([this] { OpenSelectedInvoice(); }))
      ->setObjectName(QStringLiteral("MenuItemPopupShowInvoice"));
  m_popup->addAction(tr("Näytä asiakastiedot"), this, Guarded([this] { ShowSelectedClient(); }))
      ->setObjectName(QStringLiteral("MenuItemPopupShowClient"));
  m_popup->addAction(tr("Tulosta..."), this, Guarded([this] { PrintSelectedInvoice(); }))
      ->setObjectName(QStringLiteral("MenuItemPopupPrint"));
  m_popup
      ->addAction(tr("Lähetä sähköpostilla..."), this, Guarded([this] { EmailSelectedInvoice(); }))
      ->setObjectName(QStringLiteral("MenuItemPopupEmail"));
  m_popup->addSeparator();
  QMenu* status = m_popup->addMenu(tr("Tila"));
  status->setObjectName(QStringLiteral("MenuItemPopupStatus"));
  // The submenu follows kInvoiceStatusMenuOrder, but each action captures and is named by the
  // status value itself, so the menu order does not change what an item sets.
  for (const int value : kInvoiceStatusMenuOrder) {
    QAction* action = status->addAction(InvoiceStatusText(value), this,
                                        Guarded([this, value] { SetSelectedStatus(value); }));
    action->setObjectName(QStringLiteral("MenuItemPopupStatus%1").arg(value));
  }
  // The list opens this menu; its actions all work on the selected row.
  m_list->SetPopupMenu(m_popup);
}

void TInvoiceListPage::Initialize() {
  // Initialize can be called again; the flag keeps the host actions from being provided a second
  // time.
  if (m_initialized) {
    return;
  }
  m_initialized = true;
  // The "Lasku" menu: on this page for the selected row, on the data
  // pages for the invoice shown there.
  const auto onList = [this] { return m_host.CurrentPage() == pnInvoiceList; };
  const auto onData = [this] {
    return m_host.CurrentPage() == pnInvoiceData || m_host.CurrentPage() == pnClientInvoice;
  };
  // On any page other than the list and the two data pages, these actions do nothing.
  m_host.ProvideAction(maShowInvoiceClient, [this, onList, onData] {
    if (onList()) {
      ShowSelectedClient();
    } else if (onData()) {
      m_dataPage.ShowInvoiceClient();
    }
  });
  m_host.ProvideAction(maPrintInvoice, [this, onList, onData] {
    if (onList()) {
      PrintSelectedInvoice();
    } else if (onData()) {
      m_dataPage.ButtonPrintInvoiceClick();
    }
  });
  m_host.ProvideAction(maSendInvoiceEmail, [this, onList, onData] {
    if (onList()) {
      EmailSelectedInvoice();
    } else if (onData()) {
      m_dataPage.ButtonEmailInvoiceClick();
    }
  });
  // The status actions must be consecutive in TMainAction, starting at maInvoiceStatusUnsent. For
  // example, status 2 is provided as maInvoiceStatusUnsent + 2 and sets status 2.
  for (int status = 0; status < kInvoiceStatusCount; ++status) {
    m_host.ProvideAction(static_cast<TMainAction>(maInvoiceStatusUnsent + status),
                         [this, status, onList, onData] {
                           if (onList()) {
                             SetSelectedStatus(status);
                           } else if (onData()) {
                             m_dataPage.SetInvoiceStatus(status);
                           }
                         });
  }
  // This action goes to the data page with no page check; Enter disables it while this page is
  // shown.
  m_host.ProvideAction(maShowInvoiceChanges, [this] { m_dataPage.ShowInvoiceChanges(); });

  // A list printout opens each listed invoice as the shown one; the data
  // page then shows it.
  ShowSortIndicator();
}

void TInvoiceListPage::Enter(TPageNumber page) {
  Q_UNUSED(page);
  // The history is that of the invoice on the data page (page 10 only).
  m_host.Action(maShowInvoiceChanges)->setEnabled(false);
}

void TInvoiceListPage::Refresh(TPageNumber page) {
  Q_UNUSED(page);
  // Refreshing reruns the search with the terms kept in the session and keeps the selection.
  Search(true);
}

QWidget* TInvoiceListPage::FocusControl(TPageNumber page) const {
  Q_UNUSED(page);
  return m_list;
}

void TInvoiceListPage::Search(bool keepSelection) {
  // The include-deleted term is read from the check box on every search, because the search page's
  // term setting leaves it to this page.
  m_session.Invoices().SetIncludeDeleted(m_checkShowDeleted->isChecked());
  m_session.SearchInvoices();
  FillList(keepSelection);
}

void TInvoiceListPage::FillList(bool keepSelection) {
  m_list->Refill(keepSelection);
  // The count is the size of the whole result, read after the refill.
  m_editCount->setText(QString::number(m_session.Invoices().Count()));
  ShowSortIndicator();
}

void TInvoiceListPage::ShowInvoicesOfClient(int clientId) {
  TInvoices& invoices = m_session.Invoices();
  // Clear drops every earlier term, so only the client and the check box's deletion term filter
  // this search.
  invoices.Clear();
  invoices.SetClientID(clientId);
  invoices.SetIncludeDeleted(m_checkShowDeleted->isChecked());
  m_session.SearchInvoices();
  m_host.ShowPage(pnInvoiceList, true);
  // Because keepSelection is false, the selection starts at the first of the client's invoices.
  FillList(false);
}

int TInvoiceListPage::SelectedInvoiceID() const {
  return m_list->SelectedID();
}

void TInvoiceListPage::OpenSelectedInvoice() {
  const int id = SelectedInvoiceID();
  // An ID of -1 means no row is selected, and the page is left as it is.
  if (id < 0) {
    return;
  }
  m_dataPage.ShowInvoice(id);
  m_host.ShowPage(pnInvoiceData, true);
}

void TInvoiceListPage::ListViewInvoicesColumnClick(int column) {
  TListOrders& orders = m_session.Orders();
  // Example: with the sort by name ascending, clicking Tila (column 4) keeps ascending, because
  // name's column is 2, and sets the status sort. A second click on Tila matches column 4 and
  // flips to descending. With the creation-date sort current, a date-column click also flips the
  // direction and switches to the send-date sort.
  if (column == SortColumn(orders.invoiceSort)) {
    orders.invoiceAscending = !orders.invoiceAscending;
  }
  orders.invoiceSort = ColumnSort(column);
  Search(true);
}

void TInvoiceListPage::ShowSortIndicator() {
  const TListOrders& orders = m_session.Orders();
  m_list->ShowSortColumn(SortColumn(orders.invoiceSort), orders.invoiceAscending);
}

void TInvoiceListPage::CheckBoxShowDeletedInvoicesClick() {
  // The check box changes a search term, so the whole search runs again.
  Search(true);
  m_host.ShowPage(pnInvoiceList, true);
}

void TInvoiceListPage::SetSelectedStatus(int status) {
  const int id = SelectedInvoiceID();
  if (id < 0) {
    return;
  }
  // The status is set through the session by ID, and the search runs again, so the row's Tila cell
  // is read from a fresh result.
  m_session.SetInvoiceStatus(id, status);
  Search(true);
}

bool TInvoiceListPage::ShowSelectedInvoice() {
  const int id = SelectedInvoiceID();
  if (id < 0) {
    return false;
  }
  m_dataPage.ShowInvoice(id);
  return true;
}

void TInvoiceListPage::PrintSelectedInvoice() {
  if (ShowSelectedInvoice()) {
    m_dataPage.ButtonPrintInvoiceClick();
    // The list is searched again afterwards, so whatever the data page's command changed in the
    // invoice shows in the rows.
    Search(true);
  }
}

void TInvoiceListPage::EmailSelectedInvoice() {
  if (ShowSelectedInvoice()) {
    m_dataPage.ButtonEmailInvoiceClick();
    Search(true);
  }
}

void TInvoiceListPage::ShowSelectedClient() {
  if (ShowSelectedInvoice()) {
    m_dataPage.ShowInvoiceClient();
  }
}

void TInvoiceListPage::ButtonInvoiceListPrintClick() {
  // The value is nullopt when no template is chosen, and no printout is started then.
  const std::optional<int> position =
      ChooseTemplate(m_session.Reports(), m_practice.LocalSettings(), ReportKind::InvoiceList);
  if (!position) {
    return;
  }
  TPrintouts& printouts = m_session.Printouts();
  // The template text is looked up by the chosen position; the printout starts with the terms of
  // the current search.
  const QString text =
      printouts.TemplateText(m_session.Reports(), ReportKind::InvoiceList, *position);
  TReport& report =
      printouts.StartInvoiceListPrintout(text, InvoiceListSearchTerms(m_session.Invoices()));
  // The preview is shown through the data page.
  m_dataPage.Preview(report);
}

TInvoiceExportDialog& TInvoiceListPage::ExportDialog() {
  // The dialog is made on the first export, parented to the top-level window, and reused by later
  // exports.
  if (!m_exportDialog) {
    m_exportDialog = new TInvoiceExportDialog(window());
  }
  return *m_exportDialog;
}

void TInvoiceListPage::ButtonInvoiceListExportClick() {
  // Execute's result is ignored; the list is not refilled after an export.
  ExportDialog().Execute(m_practice.Database(), m_session.Invoices());
}
