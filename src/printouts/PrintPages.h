#pragma once

#include "foundation/DateTime.h"

#include <QString>

#include <memory>

class TClient;
class TClients;
class TInvoice;
class TInvoices;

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
// on them. The session (TSession) answers, for the desktop program's pages
// and for kuvo-cli alike.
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
  // Shows the record, which the caller read from its row, alike; when the
  // shown invoice is that one and has unsaved edits, it stays and the
  // record is dropped. For readers of many invoices that read them in bulk.
  virtual void ShowInvoice(std::unique_ptr<TInvoice> invoice) = 0;
  // Sets an invoice's status and saves it at once with its change-log
  // entry (an invoice sent by e-mail becomes sent); the paid date when
  // given.
  virtual void SetInvoiceStatus(int invoiceId, int status, TDateTime paidDate = TDateTime()) = 0;
};
