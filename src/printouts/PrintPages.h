#pragma once

#include "foundation/DateTime.h"

#include <QString>

#include <memory>

class TClient;
class TClients;
class TInvoice;
class TInvoices;
class TKuvoDatabase;
class TVisits;

// The terms of the client search as the client pages hold them; the
// client-list printout prints them.
struct TClientSearchTerms {
  QString name;
  QString phone;
  QString email;
  QString address;
  QString identityNumber;
  QString occupation;
  QString visitReason;
  TDateTime visitBegin;
  TDateTime visitEnd;
  bool showDeleted = false;
};

// Puts the terms into a client search (its other terms cleared).
void ApplyClientSearchTerms(const TClientSearchTerms& terms, TClients& search);

// What printouts read from the program's pages, and how they open records
// on them. The desktop program answers with its client and invoice pages;
// TPrintPageState answers for kuvo-cli, tests and benchmarks.
class TPrintPages {
public:
  virtual ~TPrintPages();

  // The client page: the shown client (nullptr when none) and its visit
  // list, whose rows are given top to bottom by their visit IDs.
  virtual TClient* ShownClient() = 0;
  virtual int VisitRowCount() const = 0;
  virtual int VisitRowID(int row) const = 0;

  // The client list page.
  virtual int ClientRowCount() const = 0;
  virtual int ClientRowID(int row) const = 0;
  virtual TClientSearchTerms ClientSearchTerms() const = 0;
  // Shows the client as if the user had opened it from the list: a modified
  // shown client is saved and released first, and the visit list is loaded
  // for the new one.
  virtual void ShowClient(int id) = 0;

  // The invoice pages: the shown invoice (nullptr when none), the invoice
  // list and the search that made it.
  virtual TInvoice* ShownInvoice() = 0;
  virtual int InvoiceRowCount() const = 0;
  virtual int InvoiceRowID(int row) const = 0;
  virtual const TInvoices& InvoiceSearch() const = 0;
  // Shows the invoice as if the user had opened it from the list (a
  // modified shown invoice is saved and released first).
  virtual void ShowInvoice(int id) = 0;
};

// The pages without windows: a client search with its terms, the shown
// client with its visit list (date, newest first), an invoice search and
// the shown invoice. Records shown here are saved when modified and
// released (writing their change logs) when replaced or when the object
// goes.
class TPrintPageState final : public TPrintPages {
public:
  explicit TPrintPageState(TKuvoDatabase& database);
  ~TPrintPageState() override;
  TPrintPageState(const TPrintPageState&) = delete;
  TPrintPageState& operator=(const TPrintPageState&) = delete;

  // Runs the client search with the terms (name order) and keeps its rows
  // as the client list.
  void SearchClients(const TClientSearchTerms& terms);
  // The invoice search whose terms the caller sets before SearchInvoices.
  TInvoices& Invoices() { return *m_invoices; }
  // Runs the invoice search in the list's starting order (newest first) and
  // keeps its rows as the invoice list.
  void SearchInvoices();
  // Whether the visit list shows deleted visits; takes effect when a client
  // is shown next.
  void SetShowDeletedVisits(bool show) { m_showDeletedVisits = show; }

  TClient* ShownClient() override { return m_client.get(); }
  int VisitRowCount() const override;
  int VisitRowID(int row) const override;
  int ClientRowCount() const override;
  int ClientRowID(int row) const override;
  TClientSearchTerms ClientSearchTerms() const override { return m_clientTerms; }
  void ShowClient(int id) override;

  TInvoice* ShownInvoice() override { return m_invoice.get(); }
  int InvoiceRowCount() const override;
  int InvoiceRowID(int row) const override;
  const TInvoices& InvoiceSearch() const override { return *m_invoices; }
  void ShowInvoice(int id) override;

private:
  void ReleaseClient();
  void ReleaseInvoice();

  TKuvoDatabase& m_database;
  std::unique_ptr<TClients> m_clients;
  TClientSearchTerms m_clientTerms;
  std::unique_ptr<TClient> m_client;
  std::unique_ptr<TVisits> m_visits;
  bool m_showDeletedVisits = false;
  std::unique_ptr<TInvoices> m_invoices;
  std::unique_ptr<TInvoice> m_invoice;
};
