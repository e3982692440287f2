// Statement budgets of the jobs that read many records. Over a network
// every statement is a round trip, so a job reads what it needs in bulk
// instead of row by row. The counts are TKuvoDatabase::StatementCount
// taken after the practice is open, so they are the job's own.

#include "invoicing/CsvExport.h"
#include "invoicing/Invoices.h"
#include "invoicing/ReferenceNumber.h"
#include "printouts/MonthlyReport.h"
#include "printouts/Printouts.h"
#include "records/Clients.h"
#include "session/Session.h"
#include "storage/Transaction.h"
#include "tests/invoicing/InvoicingFixture.h"

#include <QFile>

namespace {

// Enough invoices and clients that the bulk readers take them in several
// batches.
constexpr int kInvoices = 5100;
constexpr int kListedClients = 4100;
constexpr int kYear = 2025;

// Exporting or listing N invoices may take a statement per 500 of them
// and a few more.
qint64 ListBudget(int invoices) {
  return invoices / 500 + 10;
}

// The statements run on the database since the meter was made.
class TStatementMeter {
public:
  explicit TStatementMeter(TKuvoDatabase& database)
      : m_database(database), m_start(database.StatementCount()) {}
  qint64 Count() const { return m_database.StatementCount() - m_start; }

private:
  TKuvoDatabase& m_database;
  qint64 m_start;
};

// KUVO_BUDGET_REPORT=1 prints every job's count beside its budget.
void ExpectWithinBudget(const std::string& job, qint64 count, qint64 budget) {
  EXPECT_LE(count, budget) << job << ": " << count << " statements, budget " << budget;
  if (qEnvironmentVariableIsSet("KUVO_BUDGET_REPORT")) {
    std::printf("%-60s %6lld of %6lld\n", job.c_str(), static_cast<long long>(count),
                static_cast<long long>(budget));
  }
}

// A practice of six clients with hundreds of visits each and kInvoices
// invoices of one to three visits: mixed statuses, VAT rates, paid amounts
// and overdue fees. Invoice n is addressed to client (n - 1) % 6 by the
// name "Asiakas n." and has 1 + (n - 1) % 3 visits. kListedClients more
// clients have neither. The rows are written in bulk in one transaction;
// then the settings are read, as opening a practice does.
class StatementBudget : public TInvoicingTest {
protected:
  StatementBudget() {
    for (const auto& [last, first] :
         {std::pair("Virtanen", "Aino"), {"Korhonen", "Matti"}, {"Mäkinen", "Liisa"},
          {"Nieminen", "Juha"}, {"Hämäläinen", "Sari"}}) {
      m_clients.push_back(AddClient(last, first));
      m_clientNames << QString::fromUtf8(last) + ", " + QString::fromUtf8(first);
    }
    m_clients.push_back(AddClient("Virtanen", "Eetu", m_clients.front()));
    m_clientNames << "Virtanen, Eetu";
    TTransaction transaction(Db());
    TSqlParams clients, visits, invoices, links;
    for (int n = 1; n <= kListedClients; ++n) {
      clients.insert(clients.end(), {0, "Lista", "Asiakas " + QString::number(n)});
    }
    int visitId = 0;
    for (int invoiceId = 1; invoiceId <= kInvoices; ++invoiceId) {
      const int i = invoiceId - 1;
      const int client = m_clients[static_cast<size_t>(i) % m_clients.size()];
      const TDateTime day = TDateTime::FromDate(kYear, 1 + i % 12, 1 + i % 28);
      for (int v = 0; v <= i % 3; ++v) {
        const int payment = 4000 + (i + v) % 7 * 550;
        const bool paid = (i + v) % 5 == 0;
        visits.insert(visits.end(),
                      {++visitId, client, 0, day, day, day, payment, paid ? payment : 0,
                       paid ? TSqlValue(day) : TSqlValue(), (i + v) % 4 == 0 ? 2400 : 0,
                       v == 0 ? "Ensikäynti" : "Jatkokäynti", "Niskakipu"});
        links.insert(links.end(), {invoiceId, visitId});
      }
      invoices.insert(invoices.end(),
                      {invoiceId, client, 0, day, day, invoiceId,
                       "Asiakas " + QString::number(invoiceId) + ".",
                       "Kauppakatu 1\n00100 Helsinki", day.AddDays(14), i % 7,
                       MakeReferenceNumber(invoiceId), i % 10 == 0 ? 500 : 0});
    }
    m_visits = visitId;
    InsertRows(Db(), "insert into Client (Deleted, LastName, FirstNames)", 3, clients);
    InsertRows(Db(),
               "insert into Visit (ID, ClientID, Deleted, CreateDate, ChangeDate, Date, Payment, "
               "Paid, PaidDate, PaymentVAT, Description, Reason)",
               12, visits);
    InsertRows(Db(),
               "insert into Invoice (ID, ClientID, Deleted, CreateDate, ChangeDate, "
               "InvoiceNumber, Name, Address, DueDate, Status, ReferenceNumber, OverdueFees)",
               12, invoices);
    InsertRows(Db(), "insert into InvoiceItem (InvoiceID, VisitID)", 2, links);
    transaction.Commit();
    TKuvoSettings(Db()).GetString(SettingKey::CompanyName, QString());
  }

  QString ClientNameOfInvoice(int invoiceId) const {
    return m_clientNames[(invoiceId - 1) % m_clientNames.size()];
  }

  std::vector<int> m_clients;
  QStringList m_clientNames;
  int m_visits = 0;
};

// The invoice search and each export layout of its result, the invoices,
// their clients and visits read in bulk; every row still carries its own
// invoice and client, in the order of the search.
TEST_F(StatementBudget, ExportInvoices) {
  TInvoices invoices(Db());
  invoices.Clear();
  {
    TStatementMeter meter(Db());
    invoices.Search(istCreateDate, false);
    ExpectWithinBudget("invoice search", meter.Count(), ListBudget(kInvoices));
  }
  ASSERT_EQ(invoices.Count(), kInvoices);
  for (const TInvoiceExportLayout layout : {ielGroupedByVat, ielItems, ielSummary}) {
    TStatementMeter meter(Db());
    const QStringList lines = InvoiceExportText(Db(), invoices, layout, true).split('\n');
    ExpectWithinBudget("export layout " + std::to_string(layout), meter.Count(),
                       ListBudget(kInvoices));
    if (layout == ielItems) {
      EXPECT_EQ(lines.size(), 1 + m_visits);
    }
    if (layout == ielSummary) {
      ASSERT_EQ(lines.size(), 1 + kInvoices);
      for (int row = 0; row < kInvoices; ++row) {
        const int id = invoices.ID(row);
        ASSERT_TRUE(lines[row + 1].startsWith(CsvField(ClientNameOfInvoice(id)) + "," +
                                              QString::number(id) + ","))
            << "row " << row << ": " << S(lines[row + 1]);
      }
    }
  }
}

// The client export of a search of every client, the clients read in
// bulk; each row still carries its own client.
TEST_F(StatementBudget, ExportClients) {
  TClients clients(Db());
  clients.Search(cstName, true);
  ASSERT_EQ(clients.Count(), kListedClients + 6);
  TStatementMeter meter(Db());
  const QStringList lines =
      ClientExportText(Db(), clients, {cefName}, false).split('\n');
  ExpectWithinBudget("client export", meter.Count(), ListBudget(clients.Count()));
  ASSERT_EQ(lines.size(), clients.Count() + 1);
  for (int row = 0; row < clients.Count(); ++row) {
    ASSERT_EQ(lines[row], CsvField(clients.LastName(row) + ", " + clients.FirstNames(row)))
        << "row " << row;
  }
}

// The invoice search of the invoice list and its printout with the
// built-in list, which walks every invoice's visits; the invoices are
// printed in the list's order.
TEST_F(StatementBudget, InvoiceListPrintout) {
  TSession pages(Db());
  pages.Invoices().Clear();
  {
    TStatementMeter meter(Db());
    pages.SearchInvoices();
    ExpectWithinBudget("invoice list", meter.Count(), ListBudget(kInvoices));
  }
  ASSERT_EQ(pages.InvoiceRowCount(), kInvoices);
  TStatementMeter meter(Db());
  TReport& report = pages.Printouts().StartInvoiceListPrintout(
      pages.Printouts().BuiltInText(brInvoiceList), InvoiceListSearchTerms(pages.Invoices()));
  ASSERT_TRUE(report.Prepare());
  ExpectWithinBudget("invoice-list printout", meter.Count(), ListBudget(kInvoices));
  QString text;
  for (int page = 0; page < report.Prepared().PageCount(); ++page) {
    text += report.Prepared().PageText(page);
  }
  qsizetype at = 0;
  for (int row = 0; row < kInvoices; ++row) {
    const QString name = "Asiakas " + QString::number(pages.InvoiceRowID(row)) + ".";
    at = text.indexOf(name, at);
    ASSERT_GE(at, 0) << "row " << row << ": " << S(name);
  }
}

// One invoice to PDF with each invoice template, as kuvo-cli print and the
// e-mail flow make it: the invoice opened, the printouts set up, the PDF
// written. The invoice has three visits and overdue fees.
TEST_F(StatementBudget, InvoiceToPdf) {
  const int invoice = 21;
  ASSERT_EQ(Raw("select count(*) from InvoiceItem where InvoiceID = 21"), "3");
  for (const TBuiltInReport builtIn : {brInvoice, brReminder, brReceipt}) {
    const QString file = m_folder.Path("lasku.pdf");
    TStatementMeter meter(Db());
    TSession pages(Db());
    pages.ShowInvoice(invoice);
    TPrintouts& printouts = pages.Printouts();
    ASSERT_TRUE(printouts.ExportInvoicePdf(printouts.BuiltInText(builtIn), file));
    ExpectWithinBudget("invoice to PDF with template " + std::to_string(builtIn), meter.Count(),
                       12);
    EXPECT_TRUE(QFile::remove(file));
  }
}

// A client opened from the list with its visit list.
TEST_F(StatementBudget, OpenClient) {
  TSession pages(Db());
  TStatementMeter meter(Db());
  pages.ShowClient(m_clients[1]);
  ExpectWithinBudget("client with its visits", meter.Count(), 6);
  EXPECT_EQ(pages.VisitRowCount(), kInvoices / 6 * 2);
}

// The monthly report, its figures alone and as each monthly printout: one
// statement per month.
TEST_F(StatementBudget, MonthlyReport) {
  TMonthlyReport report(Db());
  TStatementMeter meter(Db());
  int visits = 0;
  for (int month = 1; month <= 12; ++month) {
    report.ComputeMonth(kYear, month);
    visits += report.Figures().TotalVisits;
  }
  ExpectWithinBudget("monthly figures", meter.Count(), 12);
  EXPECT_EQ(visits, m_visits);
  TSession pages(Db());
  TPrintouts& printouts = pages.Printouts();
  for (const TBuiltInReport builtIn : {brMonthly, brMonthlyAccounting}) {
    TStatementMeter printoutMeter(Db());
    ASSERT_TRUE(printouts.StartMonthlyPrintout(printouts.BuiltInText(builtIn), kYear).Prepare());
    ExpectWithinBudget("monthly printout " + std::to_string(builtIn), printoutMeter.Count(), 12);
  }
}

}  // namespace
