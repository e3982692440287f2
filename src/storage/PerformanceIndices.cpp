#include "storage/PerformanceIndices.h"

#include "foundation/DateTime.h"
#include "storage/KuvoDatabase.h"
#include "storage/SqlDialect.h"

#include <vector>

namespace {

struct TExtraIndex {
  const char* name;
  const char* table;
  QString columns;
};

// Indices that earlier versions made and nothing uses any more; each one
// only slows the writes of its table.
constexpr const char* kDroppedIndices[] = {
    // Indexed IFNULL(PaidDate, Date), which does not date a visit saved with
    // the empty paid date.
    "VisitPaidDay",
    // The same days as VisitPaidDays, written with IFNULL, which only the
    // embedded engine knows.
    "VisitPaidOrVisitDay",
};

std::vector<TExtraIndex> ExtraIndices() {
  return {
      {"VisitClientIDDeletedDate", "Visit", "ClientID, Deleted, Date"},
      {"ClientGuardianID", "Client", "GuardianID"},
      {"InvoiceItemVisitID", "InvoiceItem", "VisitID"},
      // The invoice search by status (with the list's date order) and the
      // payment import's look-up by the reference without its blanks.
      {"InvoiceStatusCreateDate", "Invoice", "Status, CreateDate"},
      {"InvoiceReferenceDigits", "Invoice", "REPLACE(ReferenceNumber, ' ', '')"},
      // The monthly figures: visits by the day they were paid (covering the
      // columns the figures add up) and clients by the day they were added.
      // The engine uses an expression index only for a statement with the
      // very same expression.
      {"VisitPaidDays", "Visit", VisitPaidDayExpression() + ", Deleted, Paid, PaymentVAT"},
      {"ClientCreateDate", "Client", "CreateDate, Deleted"},
  };
}

}  // namespace

QString VisitPaidDayExpression() {
  // A visit saved without a paid date holds the stored form of the empty
  // date (or an empty text) instead of NULL; both count as no paid date.
  // An index cannot hold a bound value: the stored form of the empty date
  // (DateToDb of no date) is written out.
  return QStringLiteral("COALESCE(NULLIF(NULLIF(PaidDate, ''), '1899-12-30 00:00:00'), Date)");
}

void CreatePerformanceIndices(TKuvoDatabase& database) {
  for (const char* name : kDroppedIndices) {
    database.Exec(QStringLiteral("drop index if exists ") + SqlName(name));
  }
  for (const TExtraIndex& index : ExtraIndices()) {
    database.Exec(QStringLiteral("create index if not exists ") + SqlName(index.name) +
                  QStringLiteral(" on ") + SqlName(index.table) + QLatin1Char('(') +
                  SqlDialect::IndexColumns(database.Engine(), index.columns) + QLatin1Char(')'));
  }
}
