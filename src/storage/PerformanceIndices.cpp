#include "storage/PerformanceIndices.h"

#include "storage/KuvoDatabase.h"

namespace {

struct TExtraIndex {
  const char* name;
  const char* table;
  const char* columns;
};

constexpr TExtraIndex kExtraIndices[] = {
    {"VisitClientIDDeletedDate", "Visit", "ClientID, Deleted, Date"},
    {"ClientGuardianID", "Client", "GuardianID"},
    {"InvoiceItemVisitID", "InvoiceItem", "VisitID"},
};

}  // namespace

void CreatePerformanceIndices(TKuvoDatabase& database) {
  for (const TExtraIndex& index : kExtraIndices) {
    database.Exec(QStringLiteral("create index if not exists ") + QLatin1String(index.name) +
                  QStringLiteral(" on ") + QLatin1String(index.table) + QLatin1Char('(') +
                  QLatin1String(index.columns) + QStringLiteral(");"));
  }
}
