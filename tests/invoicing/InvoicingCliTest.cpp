/*
 * Runs kuvo-cli as a child process against a new database, and checks its standard output, error
 * text, exit code and the rows it leaves behind. SetUp builds each test's starting data through
 * the same program, so every command runs on a database the CLI itself wrote. Each test then
 * drives one group of commands: invoice creation and status, exports, bank payment import, monthly
 * figures and backup. The tests expect exit code 0 on success, 1 for refused or malformed input
 * and 3 when there is nothing to do. Results are read back both from the program's text and with
 * raw SQL.
 */
#include "invoicing/ReferenceNumber.h"
#include "tests/support/CliRunner.h"
#include "tests/support/DatabaseFixtures.h"
#include "tests/support/TestSupport.h"

#include <QDate>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Turns a QString into std::string so gtest can compare it and print it readably on failure.
std::string S(const QString& text) {
  return text.toStdString();
}

// A database with a guardian and a child with one visit each, made through
// kuvo-cli; the child process reads numbers and dates in Finnish.
class InvoicingCli : public testing::Test {
protected:
  // LC_ALL is set in this process before any Run, so every child inherits it; the expected decimal
  // commas and d.M.yyyy dates depend on it. Client 1 becomes the guardian of client 2 and each
  // gets one visit, so the tests can rely on IDs 1 and 2.
  void SetUp() override {
    qputenv("LC_ALL", "fi_FI.UTF-8");
    db = folder.Path("kuvo.db");
    Run({"db-status", "--create"});
    Run({"client-add", "lastname=Virtanen", "firstnames=Anna", "address=Kauppakatu 1"});
    Run({"client-add", "lastname=Virtanen", "firstnames=Eino", "guardianid=1"});
    Run({"visit-add", "--client", "2", "--no-type", "payment=5000", "paymentvat=2400",
         "description=Hieronta", "date=2026-03-01"});
    Run({"visit-add", "--client", "1", "--no-type", "payment=4000", "description=Kontrolli",
         "date=2026-02-01"});
  }

  // Puts "--db <path>" right after the command name, so every call uses this test's database. A
  // wrong exit code is reported with the whole command line and the child's error output.
  TCliRun Run(QStringList arguments, int expectedCode = 0) {
    arguments.insert(1, "--db");
    arguments.insert(2, db);
    const TCliRun run = RunKuvoCli(arguments);
    EXPECT_EQ(run.code, expectedCode) << S(arguments.join(' ')) << "\n" << S(run.err);
    return run;
  }

  TTempFolder folder;
  QString db;
};

/// Past the largest ID a record holds, "Tee lasku" and adding a client or a
/// visit are refused with a reason, and nothing is written.
TEST_F(InvoicingCli, RecordIdsPastTheLargestAreRefused) {
  // Adds deleted rows with ID 2147483647, the largest 32-bit int, so the next ID in each table
  // would pass it while the visible data stays as SetUp left it.
  RawExec(
      db,
      {"insert into Invoice (ID, ClientID, Deleted) values (2147483647, 1, 1)",
       "insert into Client (ID, Deleted) values (2147483647, 1)",
       "insert into Visit (ID, ClientID, Date, Deleted) values (2147483647, 1, '2020-01-01', 1)"});
  const QString expected = "tunnisteet ovat loppuneet";
  const TCliRun invoice = Run({"invoice-create", "--client", "2"}, 1);
  EXPECT_TRUE(invoice.err.contains(expected + ". Mitään ei tallennettu.")) << S(invoice.err);
  EXPECT_TRUE(Run({"client-add", "lastname=Laine"}, 1).err.contains(expected));
  EXPECT_TRUE(Run({"visit-add", "--client", "1", "--no-type"}, 1).err.contains(expected));
  // The counts show that the refusals wrote nothing: Invoice holds only the inserted deleted row,
  // Client and Visit hold SetUp's two rows plus the inserted one, and the change log keeps SetUp's
  // count.
  EXPECT_EQ(RawValue(db, "select count(*) from Invoice"), "1");
  EXPECT_EQ(RawValue(db, "select count(*) from InvoiceItem"), "0");
  EXPECT_EQ(RawValue(db, "select count(*) || '|' || max(ID) from Client"), "3|2147483647");
  EXPECT_EQ(RawValue(db, "select count(*) from Visit"), "3");
  EXPECT_EQ(RawValue(db, "select count(*) from ClientChangeLog"), "2");
}

/// "Tee lasku" on the child invoices the guardian for both visits, saved at
/// once; the next attempt has nothing to invoice.
TEST_F(InvoicingCli, CreateShowAndStatus) {
  const TCliRun created = Run({"invoice-create", "--client", "2"});
  // The due date is today plus 14 days at midnight, taken when the test runs. The totals fit 968 =
  // 5000 × 2400 / 12400 rounded as the only VAT, and 9000 − 968 = 8032 without it.
  const QString due = QDate::currentDate().addDays(14).toString("yyyy-MM-dd") + " 00:00:00";
  EXPECT_EQ(S(created.out),
            S("id: 1\ninvoicenumber: 1\nreferencenumber: 1012\nduedate: " + due +
              "\nclientid: 1\nname: Virtanen, Anna\nstatus: 0 Lähettämättä\nvisits: 2\n"
              "total: 9000\ntotalwithoutvat: 8032\ntotalvat: 968\noriginaltotal: 9000\n"
              "paidtotal: 0\noverduefees: 0\n"));
  EXPECT_EQ(RawValue(db, "select Name || '|' || ReferenceNumber || '|' || DueDate from Invoice"),
            "Virtanen, Anna|1012|" + due);
  // Both visits already belong to invoice 1, so asking for the guardian now exits with 3 and adds
  // no invoice.
  const TCliRun again = Run({"invoice-create", "--client", "1"}, 3);
  EXPECT_TRUE(again.err.contains("Ei laskutettavia käyntejä"));
  EXPECT_EQ(RawValue(db, "select count(*) from Invoice"), "1");

  EXPECT_EQ(S(Run({"invoice-status", "1", "paid", "--paid-date", "2026-03-05"}).out),
            "1\tMaksettu\n");
  // Marking the invoice paid also sets each visit's Paid to its payment and to the given date,
  // shown here in visit ID order.
  EXPECT_EQ(RawColumn(db, "select Paid || '|' || PaidDate from Visit order by ID"),
            (QStringList{"5000|2026-03-05 00:00:00", "4000|2026-03-05 00:00:00"}));
  const TCliRun shown = Run({"invoice-show", "1", "--history"});
  // The Kontrolli line comes first even though its visit was added second.
  EXPECT_TRUE(
      shown.out.contains("line: Kontrolli\t1\t4000\t0\t4000\t0\n"
                         "line: Hieronta\t1\t5000\t0\t5000\t2400\n"));
  // The history records that "paid" moved the status from 0 to 5.
  EXPECT_TRUE(shown.out.contains("  status: 0 --> 5\n"));
  // An unknown status word is refused with exit code 1.
  Run({"invoice-status", "1", "bogus"}, 1);
}

/// Exports go to a file in the chosen character set, byte for byte.
TEST_F(InvoicingCli, Exports) {
  // Creating the invoice for the guardian alone also takes in the child's visit, giving the same
  // 9000 total.
  Run({"invoice-create", "--client", "1"});
  const QString file = folder.Path("laskut.csv");
  Run({"export-invoices", "--layout", "summary", "--output", file});
  const QByteArray date = QDate::currentDate().toString("d.M.yyyy").toLatin1();
  // The summary file is written in a single-byte character set rather than UTF-8, and cent amounts
  // get a decimal comma and are quoted, so 8032 becomes "80,32".
  EXPECT_EQ(ReadFile(file), "\n\"Virtanen, Anna\",1," + date +
                                ",L\xe4hett\xe4m\xe4tt\xe4,1012,\"80,32\",\"9,68\",\"90,00\"");
  const TCliRun clients =
      Run({"export-clients", "--fields", "address,name", "--title", "--charset", "utf8"});
  // The name column comes first even though the option lists address first, and Eino's missing
  // address leaves an empty last cell.
  EXPECT_EQ(S(clients.out),
            "Asiakkaan nimi,Osoite\n\"Virtanen, Anna\",Kauppakatu 1\n"
            "\"Virtanen, Eino\",\n");
  // With only the email field, which neither client has, and no --title, nothing is printed.
  EXPECT_EQ(Run({"export-clients", "--fields", "email"}).out, "");
  // An unknown layout is refused with exit code 1.
  Run({"export-invoices", "--layout", "other"}, 1);
}

/// The bank file marks the sent invoice paid; a dry run changes nothing.
TEST_F(InvoicingCli, ImportPayments) {
  Run({"invoice-create", "--client", "1"});
  Run({"invoice-status", "1", "sent"});
  const QString bank = folder.Path("tiliote.csv");
  // Three data rows: a matching 90,00 on reference 1012, a negative amount that the report leaves
  // out, and a zero-padded reference that is reported in its comparison form 999993.
  WriteFile(bank,
            "Kirjauspäivä;Arvopäivä;Määrä;Laji;Selitys;Saaja;Tili;Viite\n"
            "5.3.2026;5.3.2026;90,00;710;VIITESIIRTO;Anna;FI00;1012\n"
            "6.3.2026;6.3.2026;-12,00;710;TILISIIRTO;Kauppa;FI00;1012\n"
            "7.3.2026;7.3.2026;10,00;710;VIITESIIRTO;Joku;FI00;00000999993\n");
  const QString expected =
      "5.3.2026\t90,00\t1012\tMerkitty maksetuksi\n"
      "7.3.2026\t10,00\t999993\tEi laskua viitenumerolla\n";
  // A dry run describes the marking it would make and leaves the invoice in status 1.
  EXPECT_EQ(S(Run({"import-payments", bank, "--dry-run"}).out),
            "5.3.2026\t90,00\t1012\tMerkitään maksetuksi: lasku 1, Virtanen, Anna, 90,00, "
            "Lähetetty\n"
            "7.3.2026\t10,00\t999993\tEi laskua viitenumerolla\n");
  EXPECT_EQ(RawValue(db, "select Status from Invoice"), "1");
  EXPECT_EQ(S(Run({"import-payments", bank}).out), S(expected));
  // The real run sets status 5 and takes PaidDate from the row's date, 5.3.2026.
  EXPECT_EQ(RawValue(db, "select Status || '|' || PaidDate from Invoice"), "5|2026-03-05 00:00:00");

  WriteFile(bank, "only a header\n");
  // A file with only a header yields no rows, so the command exits with 3.
  EXPECT_TRUE(Run({"import-payments", bank}, 3).err.contains("Tiedostosta ei löytynyt"));
  // A file that cannot be read exits with 1.
  Run({"import-payments", folder.Path("missing.csv")}, 1);
}

/// The monthly figures of a year: a title line and twelve months.
TEST_F(InvoicingCli, Monthly) {
  // SkipEmptyParts drops the empty piece after the final newline, leaving the title line and
  // twelve months.
  const QStringList lines = Run({"monthly", "--year", "2026"}).out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 13);
  EXPECT_TRUE(lines[0].startsWith("Month\tNewClients\tVisits\tPaidVisits\t"));
  // February holds only the guardian's 2026-02-01 visit; the child's March visit falls on a later
  // line.
  EXPECT_EQ(S(lines[2]), "Helmikuu\t0\t1\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0");
  EXPECT_TRUE(lines[12].startsWith("Joulukuu\t"));
  // A year that is not a number is refused with exit code 1.
  Run({"monthly", "--year", "abc"}, 1);
}

/// The backup archive lists exactly the database and the settings file.
TEST_F(InvoicingCli, BackupHasTwoEntries) {
  const QString settings = folder.Path("settings.xml");
  WriteFile(settings, "<configuration/>");
  Run({"backup", "--settings", settings, folder.Path("kopio.zip")});
  QProcess unzip;
  unzip.start("unzip", {"-l", folder.Path("kopio.zip")});
  ASSERT_TRUE(unzip.waitForFinished());
  const QString listing = QString::fromUtf8(unzip.readAllStandardOutput());
  // unzip lists stored absolute paths without their leading slash, so mid(1) drops that slash from
  // the database path.
  EXPECT_TRUE(listing.contains(db.mid(1))) << S(listing);
  EXPECT_TRUE(listing.contains(settings.mid(1)));
  // The " 2 files" summary line shows that nothing besides the two files was archived.
  EXPECT_TRUE(listing.contains(" 2 files")) << S(listing);
}

}  // namespace
