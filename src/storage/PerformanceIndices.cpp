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
    // The invoice search by status (with the list's date order) and the
    // payment import's look-up by the reference without its blanks.
    {"InvoiceStatusCreateDate", "Invoice", "Status, CreateDate"},
    {"InvoiceReferenceDigits", "Invoice", "REPLACE(ReferenceNumber, ' ', '')"},
    // The monthly figures: visits by the day they were paid (covering the
    // columns the figures add up) and clients by the day they were added.
    {"VisitPaidDay", "Visit", "IFNULL(PaidDate, Date), Deleted, Paid, PaymentVAT"},
    {"ClientCreateDate", "Client", "CreateDate, Deleted"},
};

}  // namespace

void CreatePerformanceIndices(TKuvoDatabase& database) {
  for (const TExtraIndex& index : kExtraIndices) {
    database.Exec(QStringLiteral("create index if not exists ") + QLatin1String(index.name) +
                  QStringLiteral(" on ") + QLatin1String(index.table) + QLatin1Char('(') +
                  QLatin1String(index.columns) + QStringLiteral(");"));
  }
}
