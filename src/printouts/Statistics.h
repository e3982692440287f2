#pragma once

#include "foundation/DateTime.h"

#include <optional>
#include <utility>

class TKuvoDatabase;

// The five figures of the front page. Read-only; Refresh recomputes them.
class TStatistics {
public:
  explicit TStatistics(TKuvoDatabase& database) : m_database(database) {}

  // Reads the figures again, unless the database has not changed since
  // they were read (counting a million visits takes a noticeable moment).
  void Refresh();

  int ClientCount() const { return m_clientCount; }
  TDateTime LastClientAdded() const { return m_lastClientAdded; }
  TDateTime LastVisit() const { return m_lastVisit; }
  int VisitCount() const { return m_visitCount; }
  int OpenInvoiceCount() const { return m_openInvoiceCount; }

private:
  TKuvoDatabase& m_database;
  int m_clientCount = 0;
  TDateTime m_lastClientAdded;
  TDateTime m_lastVisit;
  int m_visitCount = 0;
  int m_openInvoiceCount = 0;
  std::optional<std::pair<qint64, qint64>> m_readAt;
};
