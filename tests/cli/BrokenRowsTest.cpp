/*
 * Builds one small practice per suite by running kuvo-cli steps. Each case then copies that
 * database, breaks it with raw SQL, and runs one command against the copy. The command must exit
 * with status 1 and name the missing record on standard error. SetUpTestSuite has to finish first,
 * because it sets s_base, which every case copies. The suite folder holds the base database and
 * the attachment file. Each test's own folder holds the copies and any output files.
 */
#include "tests/support/CliRunner.h"
#include "tests/support/DatabaseFixtures.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Converts to std::string so that Qt text can be streamed into gtest failure messages.
std::string S(const QString& text) {
  return text.toStdString();
}

// A practice made through kuvo-cli: client 1 with visit 1, invoice 1 over
// the visit, and an attachment of the client. Each case breaks a copy.
class BrokenRows : public ::testing::Test {
protected:
  // Runs once for the whole suite. If a step fails, ASSERT_EQ returns from this function before
  // s_base is set, so the first copy in the test fails.
  static void SetUpTestSuite() {
    s_folder = new TTempFolder;
    const QString path = s_folder->Path(QStringLiteral("kuvo.db"));
    const QString file = s_folder->Path(QStringLiteral("liite.txt"));
    WriteFile(file, "liite");
    // Each step is written without --db. The loop puts "--db path" right after the command name,
    // so {"client-add", "lastname=Virtanen", ...} runs as {"client-add", "--db", path,
    // "lastname=Virtanen", ...}. The order matters: the ID 1 used for client, visit and invoice
    // holds only because each record is the first of its kind.
    const QList<QStringList> steps = {
        {"db-status", "--create"},
        {"client-add", "lastname=Virtanen", "firstnames=Aino"},
        {"visit-add", "--client", "1", "payment=5000", "description=Hoito"},
        {"invoice-create", "--client", "1"},
        {"attachment-add", "--client", "1", file},
    };
    // Taken by value so the inserts change a copy and not the const list.
    for (QStringList step : steps) {
      step.insert(1, QStringLiteral("--db"));
      step.insert(2, path);
      const TCliRun run = RunKuvoCli(step);
      ASSERT_EQ(run.code, 0) << S(step.join(' ')) << ": " << S(run.err);
    }
    s_base = path;
  }
  // Deletes the suite folder and sets the pointer to null, so nothing keeps a dangling pointer.
  static void TearDownTestSuite() {
    delete s_folder;
    s_folder = nullptr;
  }

  // Shared by every case: the base database and the attachment file liite.txt.
  static TTempFolder* s_folder;
  static QString s_base;
  // Made for each test; the broken copies and the OUT files go here.
  TTempFolder m_folder;
};

TTempFolder* BrokenRows::s_folder = nullptr;
QString BrokenRows::s_base;

// Several rows share the same breaking SQL with a different command, so each command that reads
// that record is checked separately.
struct TBrokenCase {
  const char* broken;     // what is wrong with the file
  QStringList sql;        // statements that make it so
  QStringList arguments;  // the command that reads it ("OUT": a file to write,
                          // "FILE": a file to read)
  const char* message;    // the error it reports
};

// Every row breaks a fresh copy, so the SQL of one row never affects another. The message is
// matched as a substring of standard error, not as the whole text.
const TBrokenCase kCases[] = {
    {"an invoice line whose invoice is missing",
     {"insert into InvoiceItem (InvoiceID, VisitID) values (999, 1)"},
     {"invoice-show", "999"},
     "Failed to find an existing invoice with ID 999"},
    {"an invoice line whose invoice is missing",
     {"insert into InvoiceItem (InvoiceID, VisitID) values (999, 1)"},
     {"print", "--kind", "Invoice", "--invoice", "999", "--pdf", "OUT"},
     "Failed to find an existing invoice with ID 999"},
    {"an invoice line whose visit is missing",
     {"insert into InvoiceItem (InvoiceID, VisitID) values (1, 555)"},
     {"invoice-show", "1"},
     "Failed to find an existing visit with ID 555"},
    {"an invoice line whose visit is missing",
     {"insert into InvoiceItem (InvoiceID, VisitID) values (1, 555)"},
     {"export-invoices"},
     "Failed to find an existing visit with ID 555"},
    {"an invoice line whose visit is missing",
     {"insert into InvoiceItem (InvoiceID, VisitID) values (1, 555)"},
     {"export-invoices", "--layout", "items"},
     "Failed to find an existing visit with ID 555"},
    {"an invoice line whose visit is missing",
     {"insert into InvoiceItem (InvoiceID, VisitID) values (1, 555)"},
     {"export-invoices", "--layout", "summary"},
     "Failed to find an existing visit with ID 555"},
    {"an invoice line whose visit is missing",
     {"insert into InvoiceItem (InvoiceID, VisitID) values (1, 555)"},
     {"print", "--kind", "Invoice", "--invoice", "1", "--format", "text", "OUT"},
     "Failed to find an existing visit with ID 555"},
    {"an invoice line whose visit is missing",
     {"insert into InvoiceItem (InvoiceID, VisitID) values (1, 555)"},
     {"print", "--kind", "Invoice", "--invoice", "1", "--pdf", "OUT"},
     "Failed to find an existing visit with ID 555"},
    {"an invoice line whose visit is missing",
     {"insert into InvoiceItem (InvoiceID, VisitID) values (1, 555)"},
     {"print", "--kind", "InvoiceList", "--status", "all", "--format", "csv", "OUT"},
     "Failed to find an existing visit with ID 555"},
    {"an invoice line whose visit is missing",
     {"insert into InvoiceItem (InvoiceID, VisitID) values (1, 555)"},
     {"email-invoice", "1", "--to", "aino@example.com"},
     "Failed to find an existing visit with ID 555"},
    {"an invoice whose client is missing",
     {"update Invoice set ClientID = 777"},
     {"print", "--kind", "Invoice", "--invoice", "1", "--format", "html", "OUT"},
     "Failed to find an existing client with ID 777"},
    {"an invoice whose client is missing",
     {"update Invoice set ClientID = 777"},
     {"email-invoice", "1", "--to", "aino@example.com"},
     "Failed to find an existing client with ID 777"},
    {"an invoice whose row is missing",
     {"delete from Invoice"},
     {"invoice-status", "1", "paid"},
     "Failed to find an existing invoice with ID 1"},
    {"a visit whose client is missing",
     {"update Visit set ClientID = 888"},
     {"print", "--kind", "Client", "--client", "888", "--format", "text", "OUT"},
     "Failed to find an existing client with ID 888"},
    {"a visit whose client is missing",
     {"update Visit set ClientID = 888"},
     {"invoice-create", "--client", "888"},
     "Failed to find an existing client with ID 888"},
    {"a client whose guardian is missing",
     {"update Client set GuardianID = 444"},
     {"print", "--kind", "Client", "--client", "1", "--format", "text", "OUT"},
     "Failed to find an existing client with ID 444"},
    {"a client whose guardian is missing",
     {"update Client set GuardianID = 444"},
     {"invoice-create", "--client", "1"},
     "Failed to find an existing client with ID 444"},
    {"a client whose row is missing",
     {"delete from Client"},
     {"client-show", "1"},
     "Failed to find an existing client with ID 1"},
    {"a client whose row is missing",
     {"delete from Client"},
     {"attachment-add", "--client", "1", "FILE"},
     "Failed to find an existing client with ID 1"},
    {"a visit whose row is missing",
     {"delete from Visit"},
     {"visit-show", "1"},
     "Failed to find an existing visit with ID 1"},
    {"an attachment whose row is missing",
     {"delete from Attachment"},
     {"attachment-save", "1", "OUT"},
     "Failed to find an existing attachment with ID 1"},
    {"a user template that is missing",
     {"delete from Reports"},
     {"print", "--kind", "Invoice", "--template", "3", "--invoice", "1", "--pdf", "OUT"},
     "Index 0 out of range for type Invoice"},
};

/// A command that reads a row that is missing, or a row that names one
/// that is missing, stops with a message naming the record and exit code
/// 1; it never crashes.
TEST_F(BrokenRows, ClearErrorAndExitCodeOne) {
  // Pre-incremented, so the first case uses kuvo1.db and out1, the third kuvo3.db and out3. No two
  // cases share a file.
  int number = 0;
  for (const TBrokenCase& brokenCase : kCases) {
    // Several rows share this description; the second trace, added below, tells them apart by
    // their full command line.
    SCOPED_TRACE(brokenCase.broken);
    const QString path = m_folder.Path(QStringLiteral("kuvo%1.db").arg(++number));
    // The copy fails if the target already exists; the numbered name keeps each target new.
    ASSERT_TRUE(QFile::copy(s_base, path));
    RawExec(path, brokenCase.sql);
    QStringList arguments = brokenCase.arguments;
    // The anchors replace only an argument that is exactly OUT or FILE, never text inside another
    // argument. FILE becomes the attachment written during setup, which exists.
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^OUT$")),
                               m_folder.Path(QStringLiteral("out%1").arg(number)));
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^FILE$")),
                               s_folder->Path(QStringLiteral("liite.txt")));
    // --db is inserted after the placeholders are replaced, right after the command name, in the
    // same way as the setup steps.
    arguments.insert(1, QStringLiteral("--db"));
    arguments.insert(2, path);
    const TCliRun run = RunKuvoCli(arguments);
    SCOPED_TRACE(S(arguments.join(' ')));
    // Any status other than 1 fails, including a crash or the usage status 2.
    EXPECT_EQ(run.code, 1) << S(run.err);
    EXPECT_TRUE(run.err.contains(QLatin1String(brokenCase.message))) << S(run.err);
  }
}

}  // namespace
