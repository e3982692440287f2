#include "printouts/MonthlyReport.h"

#include "foundation/DateTime.h"
#include "foundation/Messages.h"
#include "storage/KuvoDatabase.h"
#include "storage/PerformanceIndices.h"
#include "storage/SqlDialect.h"

#include <iterator>

namespace {

constexpr const char* kMonthMessages[] = {
    "rsjanuary", "rsfebruary", "rsmarch",     "rsapril",   "rsmay",      "rsjune",
    "rsjuly",    "rsaugust",   "rsseptember", "rsoctober", "rsnovember", "rsdecember",
};

}  // namespace

QString TMonthlyReport::MonthName(int month) {
  if (month < 1 || month > 12) {
    return QString();
  }
  return Msg(kMonthMessages[month - 1]);
}

TSqlStatement TMonthlyReport::Statement(TEngine engine, int year, int month) {
  const TDateTime start = TDateTime::FromDate(year, month, 1);
  const TDateTime next =
      month == 12 ? TDateTime::FromDate(year + 1, 1, 1) : TDateTime::FromDate(year, month + 1, 1);
  // ?1 and ?2: the first and the last second of the month, the stored
  // texts compared inclusively.
  auto inRange = [](const QString& column) -> QString {
    return column + QStringLiteral(" >= ?1 and ") + column + QStringLiteral(" <= ?2");
  };
  // The visits paid in the month, read once through the index on the paid
  // day (its very expression), each with whether it is on an invoice that
  // is not deleted (asked of that visit through InvoiceItem(VisitID)); the
  // figures are counts and sums over them with their conditions.
  const QString paidVisits =
      QStringLiteral(
          "with paid as materialized (select Paid, PaymentVAT, not exists (select 1 from InvoiceItem ii join Invoice i on "
          "i.ID = ii.InvoiceID where ii.VisitID = Visit.ID and i.Deleted=0) as Cash from Visit "
          "where Deleted=0 and ") +
      inRange(VisitPaidDayExpression()) + QLatin1Char(')');
  // count(*) where the condition holds, sum(Paid) where it holds: over no
  // rows, or none that hold, a sum is NULL, read as 0.
  auto countWhere = [](const QString& condition) {
    return QStringLiteral("count(case when Paid > 0") + condition + QStringLiteral(" then 1 end)");
  };
  auto sumWhere = [](const QString& condition) {
    return condition.isEmpty()
               ? QStringLiteral("sum(Paid)")
               : QStringLiteral("sum(case when 1=1") + condition + QStringLiteral(" then Paid end)");
  };
  // The tax in a paid amount, in floating point on both engines (a
  // decimal literal is exact on the server), summed and cut to whole
  // cents.
  auto vatWhere = [engine](const QString& condition) {
    const QString vat = QStringLiteral(
        "Paid - Paid / (cast(1.0 as double precision) + PaymentVAT / cast(100.0 as double "
        "precision) / cast(100.0 as double precision))");
    return SqlDialect::TruncatedInteger(
        engine, QStringLiteral("sum(") +
                    (condition.isEmpty() ? vat
                                         : QStringLiteral("case when 1=1") + condition +
                                               QStringLiteral(" then ") + vat +
                                               QStringLiteral(" end")) +
                    QLatin1Char(')'));
  };
  const QString cash = QStringLiteral(" and Cash");
  const QString zeroVat = QStringLiteral(" and PaymentVAT = 0");
  const QString nonZeroVat = QStringLiteral(" and PaymentVAT <> 0");

  const QStringList figures{
      QStringLiteral("(select count(*) from Client where Deleted=0 and ") +
          inRange(QStringLiteral("CreateDate")) + QLatin1Char(')'),
      QStringLiteral("(select count(*) from Visit where Deleted=0 and ") +
          inRange(QStringLiteral("Date")) + QLatin1Char(')'),
      countWhere(QString()),
      sumWhere(QString()),
      countWhere(cash),
      sumWhere(cash),
      countWhere(zeroVat),
      sumWhere(zeroVat),
      countWhere(zeroVat + cash),
      sumWhere(zeroVat + cash),
      countWhere(nonZeroVat),
      sumWhere(nonZeroVat),
      countWhere(nonZeroVat + cash),
      sumWhere(nonZeroVat + cash),
      vatWhere(QString()),
      vatWhere(cash),
  };
  return {paidVisits + QStringLiteral(" select ") + figures.join(QStringLiteral(", ")) +
              QStringLiteral(" from paid"),
          {start, TDateTime(next.Value() - 1.0 / 86400.0)}};
}

void TMonthlyReport::ComputeMonth(int year, int month) {
  m_year = year;
  m_month = month;
  int* const figures[] = {
      &m_figures.NewClients,
      &m_figures.TotalVisits,
      &m_figures.PaidVisits,
      &m_figures.PaidAmount,
      &m_figures.CashPaidVisits,
      &m_figures.CashPaidAmount,
      &m_figures.PaidVisitsZeroVAT,
      &m_figures.PaidAmountZeroVAT,
      &m_figures.CashPaidVisitsZeroVAT,
      &m_figures.CashPaidAmountZeroVAT,
      &m_figures.PaidVisitsNonZeroVAT,
      &m_figures.PaidAmountNonZeroVAT,
      &m_figures.CashPaidVisitsNonZeroVAT,
      &m_figures.CashPaidAmountNonZeroVAT,
      &m_figures.PaidVAT,
      &m_figures.CashPaidVAT,
  };
  m_database.Query(Statement(m_database.Engine(), year, month));
  for (size_t i = 0; i < std::size(figures); ++i) {
    // A sum over no rows is NULL: 0.
    *figures[i] = m_database.Fields(static_cast<int>(i)).AsInteger();
  }
}
