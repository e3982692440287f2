#include "printouts/MonthlyReport.h"

#include "foundation/DateTime.h"
#include "foundation/Messages.h"
#include "storage/KuvoDatabase.h"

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

void TMonthlyReport::ComputeMonth(int year, int month) {
  m_year = year;
  m_month = month;
  const TDateTime start = TDateTime::FromDate(year, month, 1);
  const TDateTime next =
      month == 12 ? TDateTime::FromDate(year + 1, 1, 1) : TDateTime::FromDate(year, month + 1, 1);
  // The last second of the month: the stored texts are compared inclusively.
  const QString startText = QLatin1Char('\'') + DateToDb(start) + QLatin1Char('\'');
  const QString endText =
      QLatin1Char('\'') + DateToDb(TDateTime(next.Value() - 1.0 / 86400.0)) + QLatin1Char('\'');

  auto inRange = [&](const QString& column) -> QString {
    return column + QStringLiteral(" >= ") + startText + QStringLiteral(" and ") + column +
           QStringLiteral(" <= ") + endText;
  };
  // A visit saved without a paid date holds the stored form of the empty
  // date (or an empty text) instead of NULL; it is dated by its visit date
  // like a NULL one, or it would fall out of every month.
  const QString paidDate = QStringLiteral("IFNULL(NULLIF(NULLIF(PaidDate, ''), ") +
                           QLatin1Char('\'') + DateToDb(TDateTime()) +
                           QStringLiteral("'), Date)");
  const QString paidInMonth =
      QStringLiteral(" from Visit where Deleted=0 and ") + inRange(paidDate);
  // "ID not in (the visits of invoices that are not deleted)", asked of the
  // month's visits one by one through InvoiceItem(VisitID) instead of
  // listing every invoiced visit for each statement.
  const QString notInvoiced = QStringLiteral(
      " and not exists (select 1 from InvoiceItem ii join Invoice i on i.ID = ii.InvoiceID "
      "where ii.VisitID = Visit.ID and i.Deleted=0)");
  const QString zeroVat = QStringLiteral(" and PaymentVAT = 0");
  const QString nonZeroVat = QStringLiteral(" and PaymentVAT <> 0");
  const QString countPaid = QStringLiteral("select count(*)") + paidInMonth + QStringLiteral(" and Paid > 0");
  const QString sumPaid = QStringLiteral("select sum(Paid)") + paidInMonth;
  const QString vatPaid =
      QStringLiteral("select cast(sum(Paid - Paid / (1.0 + PaymentVAT / 100.0 / 100.0)) as integer)") +
      paidInMonth;

  auto number = [this](const QString& sql) {
    m_database.Query(sql);
    return m_database.Fields(0).AsInteger();  // a sum over no rows is NULL: 0
  };

  TMonthlyFigures& f = m_figures;
  f.NewClients = number(QStringLiteral("select count(*) from Client where Deleted=0 and ") +
                        inRange(QStringLiteral("CreateDate")));
  f.TotalVisits = number(QStringLiteral("select count(*) from Visit where Deleted=0 and ") +
                         inRange(QStringLiteral("Date")));
  f.PaidVisits = number(countPaid);
  f.PaidAmount = number(sumPaid);
  f.CashPaidVisits = number(countPaid + notInvoiced);
  f.CashPaidAmount = number(sumPaid + notInvoiced);
  f.PaidVisitsZeroVAT = number(countPaid + zeroVat);
  f.PaidAmountZeroVAT = number(sumPaid + zeroVat);
  f.CashPaidVisitsZeroVAT = number(countPaid + zeroVat + notInvoiced);
  f.CashPaidAmountZeroVAT = number(sumPaid + zeroVat + notInvoiced);
  f.PaidVisitsNonZeroVAT = number(countPaid + nonZeroVat);
  f.PaidAmountNonZeroVAT = number(sumPaid + nonZeroVat);
  f.CashPaidVisitsNonZeroVAT = number(countPaid + nonZeroVat + notInvoiced);
  f.CashPaidAmountNonZeroVAT = number(sumPaid + nonZeroVat + notInvoiced);
  f.PaidVAT = number(vatPaid);
  f.CashPaidVAT = number(vatPaid + notInvoiced);
}
