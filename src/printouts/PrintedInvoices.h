#pragma once

#include "invoicing/Invoice.h"

#include <QHash>

#include <memory>
#include <unordered_map>
#include <vector>

class TClient;
class TKuvoDatabase;
class TVisit;

// What the invoice printouts read of the invoices they print, read for a
// group of invoices at a time (the shown invoice, or a stretch of the
// invoice list) with a statement each instead of one for every total,
// visit and client: the invoice lines when the group is made, the visit
// records (without their pictures, which no invoice variable shows) and
// the clients on first use. What was read is kept until the next group or
// Clear: a printout shows its invoices as they were when it read them.
class TPrintedInvoices {
public:
  explicit TPrintedInvoices(TKuvoDatabase& database);
  ~TPrintedInvoices();
  TPrintedInvoices(const TPrintedInvoices&) = delete;
  TPrintedInvoices& operator=(const TPrintedInvoices&) = delete;

  // Forgets everything read.
  void Clear();
  // Makes the invoices the group in place of the one before, reading the
  // lines of all of them (one statement).
  void Read(const std::vector<const TInvoice*>& invoices);

  // The invoice's lines (TInvoice::Items): the group's as read, else read
  // now for the invoice alone and not kept.
  TInvoiceItems Items(const TInvoice& invoice) const;
  // The visit record: on first use every visit of the group is read (one
  // statement); another visit is read alone and kept with them. Raises as
  // TVisit::Load for one without a row.
  const TVisit* Visit(int visitId);
  // The client record, alike: on first use the clients of the group.
  const TClient* Client(int clientId);

private:
  TKuvoDatabase& m_database;
  std::vector<int> m_visitIds;
  std::vector<int> m_clientIds;
  QHash<int, TInvoiceItems> m_items;
  std::unordered_map<int, std::unique_ptr<TVisit>> m_visits;
  std::unordered_map<int, std::unique_ptr<TClient>> m_clients;
  bool m_visitsRead = false;
  bool m_clientsRead = false;
};
