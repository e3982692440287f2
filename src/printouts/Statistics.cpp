/*
 * Computes the front page's five figures in one query and caches them against the database's
 * content version, so repeated Refresh calls do no work until the data changes.
 */
#include "printouts/Statistics.h"

#include "storage/KuvoDatabase.h"

void TStatistics::Refresh() {
  const std::pair<qint64, qint64> version = m_database.ContentVersion();
  // m_readAt starts empty and never equals a version, so the first call always reads; after that,
  // an equal version pair means the cached figures still hold.
  if (m_readAt == version) {
    return;
  }
  // One statement for all the figures.
  m_database.Query(QStringLiteral(
      "select (select count(*) from Client where Deleted <> 1 and not (LastName = '' and "
      "FirstNames = '')), (select max(CreateDate) from Client where Deleted <> 1), (select "
      "max(Date) from Visit where Deleted <> 1), (select count(*) from Visit where Deleted <> 1), "
      "(select count(*) from Invoice where Deleted <> 1 and Status <> 5 and Status <> 6)"));
  m_clientCount = m_database.Fields(0).AsInteger();
  m_lastClientAdded = DbToDate(m_database.Fields(1).AsString());
  m_lastVisit = DbToDate(m_database.Fields(2).AsString());
  m_visitCount = m_database.Fields(3).AsInteger();
  m_openInvoiceCount = m_database.Fields(4).AsInteger();
  m_readAt = version;
}
