#include "foundation/DateTime.h"
#include "printouts/MonthlyReport.h"
#include "printouts/Statistics.h"
#include "storage/DatabaseStartup.h"
#include "storage/KuvoDatabase.h"
#include "tests/support/DatabaseFixtures.h"
#include "tests/support/TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class Figures : public testing::Test {
protected:
  void SetUp() override {
    path = TestDatabase(folder.Path("kuvo.db"));
    TKuvoDatabase creator(path);
    creator.CreateSchema();
    db = std::make_unique<TKuvoDatabase>(path);
  }

  // A visit of client 1; paidDate "" leaves PaidDate NULL.
  void Visit(const QString& date, int paid, const QString& paidDate, int vat, int deleted = 0) {
    RawExec(path, {QStringLiteral("insert into Visit (Deleted, ClientID, Date, Paid, PaidDate, "
                                  "PaymentVAT) values (%1, 1, '%2', %3, %4, %5)")
                       .arg(deleted)
                       .arg(date)
                       .arg(paid)
                       .arg(paidDate.isEmpty() ? QStringLiteral("NULL")
                                               : QLatin1Char('\'') + paidDate + QLatin1Char('\''))
                       .arg(vat)});
  }
  // An invoice holding the visit, with the given status and deleted mark.
  void Invoice(int visitId, int status, int deleted) {
    RawExec(path,
            {QStringLiteral("insert into Invoice (Deleted, ClientID, Status) values (%1, 1, %2)")
                 .arg(deleted)
                 .arg(status),
             QStringLiteral("insert into InvoiceItem (InvoiceID, VisitID) values "
                            "((select max(ID) from Invoice), %1)")
                 .arg(visitId)});
  }

  TTempFolder folder;
  QString path;
  std::unique_ptr<TKuvoDatabase> db;
};

/// Empty database: zeros and no dates.
TEST_F(Figures, StatisticsOfEmptyDatabase) {
  TStatistics statistics(*db);
  statistics.Refresh();
  EXPECT_EQ(statistics.ClientCount(), 0);
  EXPECT_EQ(statistics.VisitCount(), 0);
  EXPECT_EQ(statistics.OpenInvoiceCount(), 0);
  EXPECT_FALSE(IsDateSet(statistics.LastClientAdded()));
  EXPECT_FALSE(IsDateSet(statistics.LastVisit()));
}

/// Only named, undeleted clients count; open invoices exclude paid,
/// annulled and deleted ones.
TEST_F(Figures, StatisticsCountWhatTheFrontPageShows) {
  RawExec(path, {
                    "insert into Client (Deleted, CreateDate, LastName, FirstNames) values (0, "
                    "'2026-01-02 10:00:00', 'Virtanen', '')",
                    "insert into Client (Deleted, CreateDate, LastName, FirstNames) values (0, "
                    "'2026-03-04 10:00:00', '', 'Aino')",
                    "insert into Client (Deleted, CreateDate, LastName, FirstNames) values (0, "
                    "'2026-02-01 10:00:00', '', '')",
                    "insert into Client (Deleted, CreateDate, LastName, FirstNames) values (1, "
                    "'2026-05-01 10:00:00', 'Poistettu', '')",
                });
  Visit("2026-04-01 09:00:00", 0, "", 0);
  Visit("2026-06-01 09:00:00", 0, "", 0, 1);
  Invoice(1, 0, 0);
  Invoice(1, 3, 0);
  Invoice(1, 5, 0);
  Invoice(1, 6, 0);
  Invoice(1, 1, 1);
  TStatistics statistics(*db);
  statistics.Refresh();
  EXPECT_EQ(statistics.ClientCount(), 2);
  EXPECT_EQ(statistics.LastClientAdded(), TDateTime::FromDateTime(2026, 3, 4, 10, 0, 0));
  EXPECT_EQ(statistics.LastVisit(), TDateTime::FromDateTime(2026, 4, 1, 9, 0, 0));
  EXPECT_EQ(statistics.VisitCount(), 1);
  EXPECT_EQ(statistics.OpenInvoiceCount(), 2);
}

/// The figures kept between refreshes follow a write on the same
/// connection and one by another program.
TEST_F(Figures, StatisticsFollowEveryWriter) {
  TStatistics statistics(*db);
  statistics.Refresh();
  EXPECT_EQ(statistics.VisitCount(), 0);
  Visit("2026-04-01 09:00:00", 0, "", 0);  // another connection
  statistics.Refresh();
  EXPECT_EQ(statistics.VisitCount(), 1);
  db->Exec(QStringLiteral("update Visit set Deleted = 1"));
  statistics.Refresh();
  EXPECT_EQ(statistics.VisitCount(), 0);
}

/// Month boundaries are inclusive to the second; December ends in the same
/// year; a visit without PaidDate is dated by its visit date, also when the
/// visit was saved with an empty paid date (the stored form of date 0, or an
/// empty text) rather than NULL.
TEST_F(Figures, MonthBoundaries) {
  Visit("2026-01-10 10:00:00", 1000, "2026-01-31 23:59:59", 0);  // 1
  Visit("2026-01-10 10:00:00", 2000, "2026-02-01 00:00:00", 0);  // 2
  Visit("2026-12-31 23:59:59", 4000, "", 0);                     // 3
  Visit("2027-01-01 00:00:00", 8000, "", 0);                     // 4
  Visit("2026-02-15 10:00:00", 300, DateToDb(TDateTime()), 0);   // 5
  RawExec(path, {"insert into Visit (Deleted, ClientID, Date, Paid, PaidDate, PaymentVAT) "
                 "values (0, 1, '2026-02-16 10:00:00', 50, '', 0)"});  // 6
  TMonthlyReport report(*db);
  report.ComputeMonth(2026, 1);
  EXPECT_EQ(report.Figures().TotalVisits, 2);
  EXPECT_EQ(report.Figures().PaidAmount, 1000);
  report.ComputeMonth(2026, 2);
  EXPECT_EQ(report.Figures().TotalVisits, 2);
  EXPECT_EQ(report.Figures().PaidVisits, 3);
  EXPECT_EQ(report.Figures().PaidAmount, 2350);
  report.ComputeMonth(2026, 12);
  EXPECT_EQ(report.Figures().PaidVisits, 1);
  EXPECT_EQ(report.Figures().PaidAmount, 4000);
  report.ComputeMonth(2027, 1);
  EXPECT_EQ(report.Figures().PaidAmount, 8000);
  EXPECT_EQ(TMonthlyReport::MonthName(3).toStdString(), "Maaliskuu");
  EXPECT_EQ(TMonthlyReport::MonthName(12).toStdString(), "Joulukuu");
}

/// All sixteen figures of one month with cash, invoiced, annulled, deleted
/// and VAT cases.
TEST_F(Figures, SixteenFigures) {
  RawExec(
      path,
      {"insert into Client (Deleted, CreateDate, LastName) values (0, '2026-05-03 08:00:00', 'A')",
       "insert into Client (Deleted, CreateDate, LastName) values (1, '2026-05-03 08:00:00', 'B')",
       "insert into Client (Deleted, CreateDate, LastName) values (0, '2026-04-30 23:59:59', "
       "'C')"});
  Visit("2026-05-02 10:00:00", 10000, "", 2400);                    // 1 cash, VAT 24 %
  Visit("2026-05-03 10:00:00", 5000, "2026-05-20 00:00:00", 0);     // 2 on an open invoice
  Visit("2026-05-04 10:00:00", 3000, "", 0);                        // 3 on an annulled invoice
  Visit("2026-05-05 10:00:00", 2000, "", 1000);                     // 4 on a deleted invoice
  Visit("2026-05-06 10:00:00", 0, "", 0);                           // 5 nothing paid
  Visit("2026-05-07 10:00:00", 7000, "", 0, 1);                     // 6 deleted
  Visit("2026-04-28 10:00:00", 6000, "2026-05-02 12:00:00", 2400);  // 7 April visit paid in May
  Invoice(2, 1, 0);
  Invoice(3, 6, 0);
  Invoice(4, 5, 1);

  TMonthlyReport report(*db);
  report.ComputeMonth(2026, 5);
  const TMonthlyFigures& f = report.Figures();
  EXPECT_EQ(f.NewClients, 1);
  EXPECT_EQ(f.TotalVisits, 5);
  EXPECT_EQ(f.PaidVisits, 5);
  EXPECT_EQ(f.PaidAmount, 26000);
  EXPECT_EQ(f.CashPaidVisits, 3);  // 1, 4, 7
  EXPECT_EQ(f.CashPaidAmount, 18000);
  EXPECT_EQ(f.PaidVisitsZeroVAT, 2);
  EXPECT_EQ(f.PaidAmountZeroVAT, 8000);
  EXPECT_EQ(f.CashPaidVisitsZeroVAT, 0);
  EXPECT_EQ(f.CashPaidAmountZeroVAT, 0);
  EXPECT_EQ(f.PaidVisitsNonZeroVAT, 3);
  EXPECT_EQ(f.PaidAmountNonZeroVAT, 18000);
  EXPECT_EQ(f.CashPaidVisitsNonZeroVAT, 3);
  EXPECT_EQ(f.CashPaidAmountNonZeroVAT, 18000);
  // 10000 - 10000/1.24 = 1935.48; 2000 - 2000/1.10 = 181.82; 6000 - 6000/1.24 = 1161.29
  EXPECT_EQ(f.PaidVAT, 3278);
  EXPECT_EQ(f.CashPaidVAT, 3278);
}

/// Each of the sixteen figures of a month (one statement) reads only that
/// month's rows through an index (a scan of the visits for each takes
/// minutes on a large practice), in a file opened as the program
/// opens it, also one that holds the index of an earlier version.
TEST_F(Figures, StatementsUseIndices) {
  if (TestsOnServer()) {
    GTEST_SKIP() << "the embedded engine's plan";
  }
  RawExec(path, {"create index VisitPaidDay on Visit(IFNULL(PaidDate, Date), Deleted, Paid, "
                 "PaymentVAT)"});
  db.reset();
  TOpenAtStartResult start = OpenAtStart(path);
  ASSERT_TRUE(start.canContinue) << start.message.toStdString();
  TKuvoDatabase& opened = *start.database;
  const QStringList indices = IndicesOf(path);
  EXPECT_FALSE(indices.contains("VisitPaidDay")) << indices.join(", ").toStdString();

  const TSqlStatement statement = TMonthlyReport::Statement(TEngine::Sqlite, 2026, 5);
  ASSERT_TRUE(opened.Query("explain query plan " + statement.sql, statement.params))
      << statement.sql.toStdString();
  QStringList plan;
  do {
    plan << opened.Fields(3).AsString();
  } while (opened.Next());
  const QString text = plan.join('\n');
  // The month's new clients, its visits and its paid visits each come
  // through an index, the paid ones once for all the figures over them;
  // nothing but that month's set is read whole.
  EXPECT_EQ(text.count(QRegularExpression("^SEARCH (Visit|Client) USING (COVERING )?INDEX",
                                          QRegularExpression::MultilineOption)),
            3)
      << text.toStdString();
  EXPECT_TRUE(text.contains("VisitPaidDays")) << text.toStdString();
  EXPECT_FALSE(text.contains(QRegularExpression("SCAN (?!CONSTANT ROW|paid$)",
                                                QRegularExpression::MultilineOption)))
      << text.toStdString();
}

TEST_F(Figures, PaidVatOfOneVisit) {
  Visit("2026-05-02 10:00:00", 10000, "", 2400);
  TMonthlyReport report(*db);
  report.ComputeMonth(2026, 5);
  EXPECT_EQ(report.Figures().PaidVAT, 1935);
}

}  // namespace
