#include "ui/clients/ClientPages.h"

#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "invoicing/Invoice.h"
#include "invoicing/InvoiceCreation.h"
#include "printouts/Printouts.h"
#include "printouts/Reports.h"
#include "records/Client.h"
#include "reportdesigner/ReportPreview.h"
#include "ui/MainForm.h"
#include "ui/clients/ClientDataPage.h"
#include "ui/clients/ClientListPage.h"
#include "ui/clients/ClientSearchPage.h"
#include "ui/clients/GuardedCall.h"
#include "ui/email/InvoiceEmailFlow.h"
#include "ui/frontpage/FrontPage.h"
#include "ui/printouts/FormReportSelection.h"

#include <QCheckBox>

TClientPages::TClientPages(TFormMain& form)
    : QObject(&form),
      m_form(form),
      m_searchPage(new TClientSearchPage(*this)),
      m_listPage(new TClientListPage(*this)),
      m_dataPage(new TClientDataPage(*this)),
      m_preview([this](TReport& report) { return TReportPreview::Preview(report, &m_form); }) {
  setObjectName(QStringLiteral("ClientPages"));
}

TClientPages& InstallClientPages(TFormMain& form) {
  auto* pages = new TClientPages(form);
  form.SetPagePanel(pnClientSearch, pages->SearchPage());
  form.SetPagePanel(pnClientList, pages->ListPage());
  form.SetPagePanel(pnClientData, pages->DataPage());
  return *pages;
}

void TClientPages::Initialize() {
  if (m_initialized) {
    return;
  }
  m_initialized = true;
  TPageRequests& requests = m_form.Requests();
  requests.openClient = [this](int clientId) { OpenClientID(clientId); };
  requests.showAllClients = [this] { ShowAllClients(); };
  if (TFrontPage* front = m_form.FrontPage()) {
    front->SetClientCountLink([this] { GuardedCall([this] { ShowAllClients(); }); });
  }
  m_form.ProvideAction(maPrintClient, [this] { GuardedCall([this] { PrintClient(); }); });
  m_form.ProvideAction(maPrintClientList, [this] { GuardedCall([this] { PrintClientList(); }); });
  m_form.ProvideAction(maInvoiceVisits, [this] { GuardedCall([this] { InvoiceVisits(); }); });
  m_form.ProvideAction(maEmailInvoice, [this] { GuardedCall([this] { EmailInvoice(); }); });
  m_form.ProvideAction(maShowClientInvoices,
                       [this] { GuardedCall([this] { ShowClientInvoices(); }); });
}

void TClientPages::Search() {
  TClientSearchTerms terms = m_searchPage->Terms();
  terms.showDeleted = m_listPage->ShowDeleted();
  m_form.Session()->SearchClients(terms, m_searchPage->UninvoicedOnly());
  m_listPage->Fill(false);
  m_form.ShowPage(pnClientList, true);
}

void TClientPages::ShowAllClients() {
  m_form.ShowPage(pnClientSearch, true);
  m_searchPage->ButtonClearSearchTermsClick();
  Search();
}

void TClientPages::AddClient() {
  OpenClient(m_form.Clients()->NewClient());
}

void TClientPages::OpenClient(std::unique_ptr<TClient> client) {
  m_dataPage->ShowSection(TClientDataPage::csBasic);
  m_dataPage->ShowClient(std::move(client));
  m_form.ShowPage(pnClientData, true);
}

void TClientPages::OpenClientID(int clientId) {
  OpenClient(TClient::Load(*m_form.Database(), clientId));
}

int TClientPages::ActionClientID() const {
  switch (m_form.CurrentPage()) {
    case pnClientList:
      return m_listPage->SelectedClientID();
    case pnClientData:
      return m_form.ShownClient() ? m_form.ShownClient()->ID() : -1;
    default:
      return -1;
  }
}

int TClientPages::InvoiceVisits() {
  const int clientId = ActionClientID();
  if (clientId <= 0) {
    return 0;
  }
  // The invoice takes the payer's name and address as they are saved.
  m_form.SaveClientIfModified();
  std::unique_ptr<TInvoice> invoice = CreateInvoiceForClient(*m_form.Database(), clientId);
  if (!invoice) {
    return 0;
  }
  const int invoiceId = invoice->ID();
  m_form.TakeInvoice(std::move(invoice));
  if (m_form.Requests().openInvoice) {
    m_form.Requests().openInvoice(invoiceId, true);
  }
  return invoiceId;
}

void TClientPages::EmailInvoice() {
  const int invoiceId = InvoiceVisits();
  if (invoiceId <= 0 || !m_form.ShownInvoice() || m_form.ShownInvoice()->ID() != invoiceId) {
    return;
  }
  if (EmailShownInvoice(m_form)) {
    m_form.RefreshTitle();
    m_form.RefreshPage();
  }
}

void TClientPages::ShowClientInvoices() {
  const int clientId = ActionClientID();
  if (clientId > 0 && m_form.Requests().showInvoicesOfClient) {
    m_form.Requests().showInvoicesOfClient(clientId);
  }
}

void TClientPages::PrintClient() {
  if (m_form.ShownClient()) {
    Print(ReportKind::Client, false);
  }
}

void TClientPages::PrintClientList() {
  // The printout shows each listed client in turn (the printouts' opener);
  // the data page shows the client the window holds when it is next shown.
  Print(ReportKind::ClientList, true);
}

void TClientPages::Print(const QString& kind, bool clientList) {
  TPrintouts& printouts = *m_form.Printouts();
  printouts.State().invoiceClient.reset();
  const std::optional<int> position =
      ChooseTemplate(*m_form.Reports(), m_form.LocalSettings(), kind);
  if (!position) {
    return;
  }
  const QString text = printouts.TemplateText(*m_form.Reports(), kind, *position);
  TReport& report =
      clientList ? printouts.StartClientListPrintout(text) : printouts.StartClientPrintout(text);
  if (!m_preview(report)) {
    ShowError(Msg("rsreportpreparationfailed"), report.PrepareError());
  }
}
