/*
 * Gives the printouts the main window's shown client, shown invoice and search lists, and shows a
 * record on request. ShowClient and ShowInvoice call the opener that the client or invoice page
 * has set. Without an opener they load the record straight into the main window.
 */
#include "ui/printouts/MainPrintPages.h"

#include "invoicing/Invoice.h"
#include "invoicing/Invoices.h"
#include "records/Client.h"
#include "records/Clients.h"
#include "records/Visits.h"
#include "ui/MainForm.h"

void TMainPrintPages::SetOpeners(TOpener showClient, TOpener showInvoice) {
  // The client and invoice pages each hand in their own; neither may undo
  // the other's.
  if (showClient) {
    m_showClient = std::move(showClient);
  }
  if (showInvoice) {
    m_showInvoice = std::move(showInvoice);
  }
}

TClient* TMainPrintPages::ShownClient() {
  return m_form.ShownClient();
}

int TMainPrintPages::VisitRowCount() const {
  // Without a shown client the visit list counts as empty, whatever the visits query still holds.
  return m_form.ShownClient() != nullptr ? m_form.Visits()->Count() : 0;
}

int TMainPrintPages::VisitRowID(int row) const {
  return m_form.Visits()->ID(row);
}

int TMainPrintPages::ClientRowCount() const {
  return m_form.Clients()->Count();
}

int TMainPrintPages::ClientRowID(int row) const {
  return m_form.Clients()->ID(row);
}

void TMainPrintPages::ShowClient(int id) {
  if (m_showClient) {
    m_showClient(id);
    return;
  }
  // Fallback: loads the client into the window and reruns the visit query for it in the window's
  // current visit order.
  m_form.TakeClient(TClient::Load(*m_form.Database(), id));
  const TListOrders& orders = m_form.ListOrders();
  m_form.Visits()->Query(orders.visitSort, orders.visitAscending, id, false, false, false);
}

TInvoice* TMainPrintPages::ShownInvoice() {
  return m_form.ShownInvoice();
}

int TMainPrintPages::InvoiceRowCount() const {
  return m_form.Invoices()->Count();
}

int TMainPrintPages::InvoiceRowID(int row) const {
  return m_form.Invoices()->ID(row);
}

const TInvoices& TMainPrintPages::InvoiceSearch() const {
  return *m_form.Invoices();
}

void TMainPrintPages::ShowInvoice(int id) {
  if (m_showInvoice) {
    m_showInvoice(id);
    return;
  }
  // Fallback: the loaded invoice is taken into the window without showing a page.
  m_form.TakeInvoice(TInvoice::Load(*m_form.Database(), id));
}
