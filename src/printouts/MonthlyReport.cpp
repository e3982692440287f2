#include "printouts/MonthlyReport.h"

#include "foundation/DateTime.h"
#include "foundation/Messages.h"
#include "storage/KuvoDatabase.h"
#include "storage/PerformanceIndices.h"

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

TSqlStatement TMonthlyReport::Statement(int year, int month) {
  const TDateTime start = TDateTime::FromDate(year, month, 1);
  const TDateTime next =
      month == 12 ? TDateTime::FromDate(year + 1, 1, 1) : TDateTime::FromDate(year, month + 1, 1);
  // ?1 and ?2: the first and the last second of the month, the stored
  // texts compared inclusively.
  auto inRange = [](const QString& column) -> QString {
    return column + QStringLiteral(" >= ?1 and ") + column + QStringLiteral(" <= ?2");
  };
  // The very expression of the index on the paid day, so that each
  // figure reads only the month's visits.
  const QString paidInMonth =
      QStringLiteral(" from Visit where Deleted=0 and ") + inRange(VisitPaidDayExpression());
  // "ID not in (the visits of invoices that are not deleted)", asked of the
  // month's visits one by one through InvoiceItem(VisitID) instead of
  // listing every invoiced visit for each figure.
  const QString notInvoiced = QStringLiteral(
      " and not exists (select 1 from InvoiceItem ii join Invoice i on i.ID = ii.InvoiceID "
      "where ii.VisitID = Visit.ID and i.Deleted=0)");
  const QString zeroVat = QStringLiteral(" and PaymentVAT = 0");
  const QString nonZeroVat = QStringLiteral(" and PaymentVAT <> 0");
  const QString countPaid =
      QStringLiteral("select count(*)") + paidInMonth + QStringLiteral(" and Paid > 0");
  const QString sumPaid = QStringLiteral("select sum(Paid)") + paidInMonth;
  const QString vatPaid =
      QStringLiteral(
          "select cast(sum(Paid - Paid / (1.0 + PaymentVAT / 100.0 / 100.0)) as integer)") +
      paidInMonth;

  const QStringList figures{
      QStringLiteral("select count(*) from Client where Deleted=0 and ") +
          inRange(QStringLiteral("CreateDate")),
      QStringLiteral("select count(*) from Visit where Deleted=0 and ") +
          inRange(QStringLiteral("Date")),
      countPaid,
      sumPaid,
      countPaid + notInvoiced,
      sumPaid + notInvoiced,
      countPaid + zeroVat,
      sumPaid + zeroVat,
      countPaid + zeroVat + notInvoiced,
      sumPaid + zeroVat + notInvoiced,
      countPaid + nonZeroVat,
      sumPaid + nonZeroVat,
      countPaid + nonZeroVat + notInvoiced,
      sumPaid + nonZeroVat + notInvoiced,
      vatPaid,
      vatPaid + notInvoiced,
  };
  return {QStringLiteral("select (") + figures.join(QStringLiteral("), (")) + QLatin1Char(')'),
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
  m_database.Query(Statement(year, month));
  for (size_t i = 0; i < std::size(figures); ++i) {
    // A sum over no rows is NULL: 0.
    *figures[i] = m_database.Fields(static_cast<int>(i)).AsInteger();
  }
}
