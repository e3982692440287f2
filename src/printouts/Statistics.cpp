#include "printouts/Statistics.h"

#include "storage/KuvoDatabase.h"

namespace {

int CountOf(TKuvoDatabase& database, const QString& sql) {
  database.Query(sql);
  return database.Fields(0).AsInteger();
}

TDateTime DateOf(TKuvoDatabase& database, const QString& sql) {
  database.Query(sql);
  return DbToDate(database.Fields(0).AsString());
}

}  // namespace

void TStatistics::Refresh() {
  const std::pair<qint64, qint64> version = m_database.ContentVersion();
  if (m_readAt == version) {
    return;
  }
  m_clientCount =
      CountOf(m_database, QStringLiteral("select count(*) from Client where not Deleted and not "
                                         "(LastName = '' and FirstNames = '')"));
  m_lastClientAdded =
      DateOf(m_database, QStringLiteral("select max(CreateDate) from Client where not Deleted"));
  m_lastVisit = DateOf(m_database, QStringLiteral("select max(Date) from Visit where not Deleted"));
  m_visitCount =
      CountOf(m_database, QStringLiteral("select count(*) from Visit where not Deleted"));
  m_openInvoiceCount = CountOf(
      m_database,
      QStringLiteral(
          "select count(*) from Invoice where not Deleted and Status <> 5 and Status <> 6"));
  m_readAt = version;
}
