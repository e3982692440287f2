#pragma once

#include "foundation/DateTime.h"

class TKuvoDatabase;

// The five figures of the front page. Read-only; Refresh recomputes them.
class TStatistics {
public:
  explicit TStatistics(TKuvoDatabase& database) : m_database(database) {}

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
};
