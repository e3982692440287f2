#include "printouts/PrintPages.h"

#include "invoicing/Invoice.h"
#include "invoicing/Invoices.h"
#include "records/Client.h"
#include "records/Clients.h"
#include "records/Visits.h"

void ApplyClientSearchTerms(const TClientSearchTerms& terms, TClients& search) {
  search.Reset();
  search.SetShowDeleted(terms.showDeleted);
  search.SetName(terms.name);
  search.SetPhone(terms.phone);
  search.SetEmail(terms.email);
  search.SetAddress(terms.address);
  search.SetIdentityNumber(terms.identityNumber);
  search.SetOccupation(terms.occupation);
  search.SetVisitReason(terms.visitReason);
  search.SetVisitBegin(terms.visitBegin);
  search.SetVisitEnd(terms.visitEnd);
}

TPrintPages::~TPrintPages() = default;

TPrintPageState::TPrintPageState(TKuvoDatabase& database)
    : m_database(database),
      m_clients(std::make_unique<TClients>(database)),
      m_visits(std::make_unique<TVisits>(database)),
      m_invoices(std::make_unique<TInvoices>(database)) {}

TPrintPageState::~TPrintPageState() {
  // A record that cannot be saved now is still released: its change log
  // says what the session changed.
  try {
    ReleaseClient();
  } catch (...) {
    m_client.reset();
  }
  try {
    ReleaseInvoice();
  } catch (...) {
    m_invoice.reset();
  }
}

void TPrintPageState::SearchClients(const TClientSearchTerms& terms) {
  m_clientTerms = terms;
  ApplyClientSearchTerms(terms, *m_clients);
  m_clients->Search(cstName, true);
}

void TPrintPageState::SearchInvoices() {
  m_invoices->Search(istCreateDate, false);
}

int TPrintPageState::VisitRowCount() const {
  return m_client ? m_visits->Count() : 0;
}

int TPrintPageState::VisitRowID(int row) const {
  return m_visits->ID(row);
}

int TPrintPageState::ClientRowCount() const {
  return m_clients->Count();
}

int TPrintPageState::ClientRowID(int row) const {
  return m_clients->ID(row);
}

void TPrintPageState::ReleaseClient() {
  if (m_client && m_client->Modified()) {
    m_client->Save();
  }
  m_client.reset();
}

void TPrintPageState::ShowClient(int id) {
  ReleaseClient();
  m_client = TClient::Load(m_database, id);
  m_visits->Query(vstDate, false, id, m_showDeletedVisits, false, false);
}

int TPrintPageState::InvoiceRowCount() const {
  return m_invoices->Count();
}

int TPrintPageState::InvoiceRowID(int row) const {
  return m_invoices->ID(row);
}

void TPrintPageState::ReleaseInvoice() {
  if (m_invoice && m_invoice->Modified()) {
    m_invoice->Save();
  }
  m_invoice.reset();
}

void TPrintPageState::ShowInvoice(int id) {
  ReleaseInvoice();
  m_invoice = TInvoice::Load(m_database, id);
}
