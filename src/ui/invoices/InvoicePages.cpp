/*
 * Creates the invoice pages in dependency order, data then list then search, each taking the one
 * before it, and registers them; the data page fills two page numbers.
 */
#include "ui/invoices/InvoicePages.h"

#include "ui/MainForm.h"
#include "ui/invoices/InvoiceDataPage.h"
#include "ui/invoices/InvoiceListPage.h"
#include "ui/invoices/InvoiceSearchPage.h"

void BuildInvoicePages(TFormMain& form) {
  auto* data = new TInvoiceDataPage(form);
  auto* list = new TInvoiceListPage(form, *data);
  auto* search = new TInvoiceSearchPage(form, *list);
  form.SetPagePanel(pnInvoiceSearch, search);
  form.SetPagePanel(pnInvoiceList, list);
  form.SetPagePanel(pnInvoiceData, data);
  form.SetPagePanel(pnClientInvoice, data);
}
