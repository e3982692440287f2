/*
 * Caches, for a group of invoices, their item lines, their visit records and their client records,
 * so that printing the group takes few database reads. Read clears the cache, collects the group's
 * visit IDs and distinct client IDs, and builds each invoice's lines from one shared read of the
 * visits. Visit and Client each load their whole group lazily on first call through the shared
 * GroupRecord helper. They also keep any record outside the group once it has been fetched.
 */
#include "printouts/PrintedInvoices.h"

#include "records/Client.h"
#include "records/Visit.h"

#include <QSet>

TPrintedInvoices::TPrintedInvoices(TKuvoDatabase& database) : m_database(database) {}

TPrintedInvoices::~TPrintedInvoices() = default;

void TPrintedInvoices::Clear() {
  m_visitIds.clear();
  m_clientIds.clear();
  m_items.clear();
  m_visits.clear();
  m_clients.clear();
  // Resetting the flags makes the next Visit or Client call load the new group instead of trusting
  // the emptied maps.
  m_visitsRead = false;
  m_clientsRead = false;
}

void TPrintedInvoices::Read(const std::vector<const TInvoice*>& invoices) {
  Clear();
  QSet<int> clients;
  for (const TInvoice* invoice : invoices) {
    // Visit IDs are appended with duplicates kept; GroupRecord drops them when it loads the group.
    m_visitIds.insert(m_visitIds.end(), invoice->VisitIDs().begin(), invoice->VisitIDs().end());
    // Client IDs are deduplicated in first-seen order, e.g. invoices of clients 7, 3, 7 give 7, 3.
    if (!clients.contains(invoice->ClientID())) {
      clients.insert(invoice->ClientID());
      m_clientIds.push_back(invoice->ClientID());
    }
  }
  // One read covers the visits of every invoice; each invoice's lines are then built from that
  // shared result.
  const TInvoicedVisits visits = ReadInvoicedVisits(m_database, m_visitIds);
  for (const TInvoice* invoice : invoices) {
    m_items.insert(invoice->ID(), InvoiceItemsOf(invoice->VisitIDs(), visits));
  }
}

TInvoiceItems TPrintedInvoices::Items(const TInvoice& invoice) const {
  const auto found = m_items.constFind(invoice.ID());
  // An invoice outside the group falls back to its own Items, which are not cached.
  return found != m_items.cend() ? *found : invoice.Items();
}

namespace {

// The record of the ID from the map; when the group was not read yet, all
// of its records first (load(ids)); one outside the group alone.
template <typename TRecord, typename TLoad>
const TRecord* GroupRecord(std::unordered_map<int, std::unique_ptr<TRecord>>& records,
                           bool& groupRead, const std::vector<int>& groupIds, int id, TLoad load) {
  if (!groupRead) {
    groupRead = true;
    // IDs listed twice (a visit on two invoices) are read once.
    std::vector<int> ids;
    QSet<int> seen;
    for (const int groupId : groupIds) {
      if (!seen.contains(groupId)) {
        seen.insert(groupId);
        ids.push_back(groupId);
      }
    }
    // Records are stored under their own ID, so the order in which load returns them does not
    // matter.
    for (auto& record : load(ids)) {
      const int recordId = record->ID();
      records[recordId] = std::move(record);
    }
  }
  auto found = records.find(id);
  if (found == records.end()) {
    // An ID outside the group costs its own single-ID load and stays in the map, so a second
    // request finds it.
    found = records.emplace(id, std::move(load(std::vector<int>{id}).front())).first;
  }
  return found->second.get();
}

}  // namespace

const TVisit* TPrintedInvoices::Visit(int visitId) {
  return GroupRecord(m_visits, m_visitsRead, m_visitIds, visitId,
                     [this](const std::vector<int>& ids) {
                       return TVisit::LoadMany(m_database, ids, TVisit::rfWithoutPictures);
                     });
}

const TClient* TPrintedInvoices::Client(int clientId) {
  return GroupRecord(m_clients, m_clientsRead, m_clientIds, clientId,
                     [this](const std::vector<int>& ids) {
                       return TClient::LoadMany(m_database, ids);
                     });
}
