#pragma once

#include "printouts/PrintPages.h"

#include <functional>

class TFormMain;

// The main window's pages as the printouts see them: the client and invoice
// the window shows, the visit list of the shown client, and the results of
// the client and invoice searches behind the list pages.
//
// Opening a record from a list printout (ShowClient, ShowInvoice) makes it
// the window's shown record, which saves and releases the one shown before.
// The client and invoice pages hand in their own opening with SetOpeners,
// so that the page also shows the record; until then the record is taken
// by the window and the shown client's visit list is queried in the list's
// order.
class TMainPrintPages final : public TPrintPages {
public:
  using TOpener = std::function<void(int id)>;

  explicit TMainPrintPages(TFormMain& form) : m_form(form) {}

  // The client search page keeps its terms here for the client-list
  // printout.
  void SetClientSearchTerms(const TClientSearchTerms& terms) { m_clientTerms = terms; }
  // An empty opener keeps the one set before (at first the window's own),
  // so each page sets only its own.
  void SetOpeners(TOpener showClient, TOpener showInvoice);

  TClient* ShownClient() override;
  int VisitRowCount() const override;
  int VisitRowID(int row) const override;
  int ClientRowCount() const override;
  int ClientRowID(int row) const override;
  TClientSearchTerms ClientSearchTerms() const override { return m_clientTerms; }
  void ShowClient(int id) override;

  TInvoice* ShownInvoice() override;
  int InvoiceRowCount() const override;
  int InvoiceRowID(int row) const override;
  const TInvoices& InvoiceSearch() const override;
  void ShowInvoice(int id) override;

private:
  TFormMain& m_form;
  TClientSearchTerms m_clientTerms;
  TOpener m_showClient;
  TOpener m_showInvoice;
};
