/*
 * Ties the client search, list and data pages to the page host. The constructor registers the
 * printing, invoicing and e-mail actions with the host, and each action finds its client from
 * whichever page is current. Search reads the terms from the search page and the deleted-rows flag
 * from the list page, runs them through the session and fills the list page. The invoice commands
 * hand the new invoice to the session and ask the host to open it through an optional request
 * callback, so EmailInvoice goes on only when the shown invoice is the one just made. Printing
 * picks a template, starts the printout in the session's printouts and passes the report to the
 * preview function.
 */
#include "ui/clients/ClientPages.h"

#include "foundation/Guarded.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "invoicing/Invoice.h"
#include "invoicing/InvoiceCreation.h"
#include "printouts/Printouts.h"
#include "printouts/Reports.h"
#include "records/Client.h"
#include "reportdesigner/ReportPreview.h"
#include "session/Session.h"
#include "storage/Practice.h"
#include "ui/clients/ClientDataPage.h"
#include "ui/clients/ClientListPage.h"
#include "ui/clients/ClientSearchPage.h"
#include "ui/email/InvoiceEmailFlow.h"
#include "ui/printouts/FormReportSelection.h"

#include <QCheckBox>

TClientPages::TClientPages(const TPageContext& context, TClientSearchPage& searchPage,
                           TClientListPage& listPage, TClientDataPage& dataPage, QObject* parent)
    : QObject(parent),
      m_context(context),
      m_searchPage(&searchPage),
      m_listPage(&listPage),
      m_dataPage(&dataPage),
      m_preview([this](TReport& report) {
        // The default preview opens over the data page's window; SetPreview replaces this
        // function.
        return TReportPreview::Preview(report, m_dataPage->window());
      }) {
  setObjectName(QStringLiteral("ClientPages"));
  TPageHost& host = m_context.host;
  // The host keeps these lambdas, which capture this, so each menu command calls back into this
  // object and reads the pages as they are when it fires.
  host.ProvideAction(maPrintClient, [this] { PrintClient(); });
  host.ProvideAction(maPrintClientList, [this] { PrintClientList(); });
  host.ProvideAction(maInvoiceVisits, [this] { InvoiceVisits(); });
  host.ProvideAction(maEmailInvoice, [this] { EmailInvoice(); });
  host.ProvideAction(maShowClientInvoices, [this] { ShowClientInvoices(); });
}

void TClientPages::Search() {
  TClientSearchTerms terms = m_searchPage->Terms();
  // The search page leaves showDeleted false in its terms, so the list page's check box supplies
  // it here.
  terms.showDeleted = m_listPage->ShowDeleted();
  bool shown = false;
  // The callback captures shown by reference, so the session may call it only while SearchClients
  // runs; it tells the code below whether the list was already shown early.
  m_context.session.SearchClients(terms, m_searchPage->UninvoicedOnly(), [this, &shown] {
    // The top of a long list is on the screen while the rest is read.
    m_listPage->Fill(false);
    m_context.host.ShowPage(pnClientList, true);
    // repaint paints at once, because the event loop does not run again until the search returns.
    m_listPage->window()->repaint();
    shown = true;
  });
  // Fill is told whether the early fill happened; when it did, the list page is already shown and
  // ShowPage is not repeated.
  m_listPage->Fill(shown);
  if (!shown) {
    m_context.host.ShowPage(pnClientList, true);
  }
}

void TClientPages::ShowAllClients() {
  m_context.host.ShowPage(pnClientSearch, true);
  // The search page is shown before its terms are cleared, and the search then runs with every
  // term empty and the uninvoiced box unchecked.
  m_searchPage->ButtonClearSearchTermsClick();
  Search();
}

void TClientPages::AddClient() {
  // The session's new client goes straight to OpenClient, which takes ownership of it.
  OpenClient(m_context.session.CreateClient());
}

void TClientPages::OpenClient(std::unique_ptr<TClient> client) {
  // The first section is chosen before the client is handed over, so each opened client starts on
  // it.
  m_dataPage->ShowSection(TClientDataPage::csBasic);
  m_dataPage->ShowClient(std::move(client));
  m_context.host.ShowPage(pnClientData, true);
}

void TClientPages::OpenClientID(int clientId) {
  OpenClient(TClient::Load(m_context.practice.Database(), clientId));
}

int TClientPages::ActionClientID() const {
  // Only the list and data pages name a client; any other page gives -1, and so does the data page
  // with no shown client. Example: on the list with the row of ID 17 selected, the result is 17.
  switch (m_context.host.CurrentPage()) {
    case pnClientList:
      return m_listPage->SelectedClientID();
    case pnClientData:
      return m_context.session.ShownClient() ? m_context.session.ShownClient()->ID() : -1;
    default:
      return -1;
  }
}

int TClientPages::InvoiceVisits() {
  const int clientId = ActionClientID();
  // Zero and negative IDs stop here, which covers the -1 from ActionClientID.
  if (clientId <= 0) {
    return 0;
  }
  TSession& session = m_context.session;
  std::unique_ptr<TInvoice> invoice = session.CreateInvoice(clientId);
  // A null invoice means nothing was invoiced, and 0 is returned.
  if (!invoice) {
    return 0;
  }
  // The ID is read before the invoice moves to the session, because the pointer is empty after the
  // move.
  const int invoiceId = invoice->ID();
  session.TakeInvoice(std::move(invoice));
  // The openInvoice request is optional; when it is unset, the invoice is still made and its ID
  // returned.
  if (m_context.host.Requests().openInvoice) {
    m_context.host.Requests().openInvoice(invoiceId, true);
  }
  return invoiceId;
}

void TClientPages::EmailInvoice() {
  const int invoiceId = InvoiceVisits();
  const TInvoice* shown = m_context.session.ShownInvoice();
  // The e-mail goes only when the shown invoice is the one just made; if openInvoice is unset or
  // another invoice is shown, nothing is sent.
  if (invoiceId <= 0 || !shown || shown->ID() != invoiceId) {
    return;
  }
  if (EmailShownInvoice(m_context.practice, m_context.session)) {
    // Title and page are refreshed only when EmailShownInvoice reports success.
    m_context.host.RefreshTitle();
    m_context.host.RefreshPage();
  }
}

void TClientPages::ShowClientInvoices() {
  const int clientId = ActionClientID();
  // Both a real client ID and a connected showInvoicesOfClient request are needed; otherwise
  // nothing happens.
  if (clientId > 0 && m_context.host.Requests().showInvoicesOfClient) {
    m_context.host.Requests().showInvoicesOfClient(clientId);
  }
}

void TClientPages::PrintClient() {
  // Printing one client needs the session's shown client; the list printout has no such check.
  if (m_context.session.ShownClient()) {
    Print(ReportKind::Client, false);
  }
}

void TClientPages::PrintClientList() {
  // The printout shows each listed client in turn (the printouts' opener);
  // the data page shows the client the window holds when it is next shown.
  Print(ReportKind::ClientList, true);
}

void TClientPages::Print(const QString& kind, bool clientList) {
  TSession& session = m_context.session;
  TPrintouts& printouts = session.Printouts();
  // An empty result from the template chooser ends the print with no message.
  const std::optional<int> position =
      ChooseTemplate(session.Reports(), m_context.practice.LocalSettings(), kind);
  if (!position) {
    return;
  }
  const QString text = printouts.TemplateText(session.Reports(), kind, *position);
  // The report belongs to the session's printouts; only a reference is held here for the preview.
  TReport& report =
      clientList ? printouts.StartClientListPrintout(text) : printouts.StartClientPrintout(text);
  // When the preview fails, the report's own prepare error is shown with the preparation-failed
  // message.
  if (!m_preview(report)) {
    ShowError(Msg("rsreportpreparationfailed"), report.PrepareError());
  }
}
