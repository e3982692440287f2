/*
 * Drives the command-line program against a new database in a temporary folder for each test. The
 * fixture creates that database with the program itself. Run puts the command, --db and the path
 * before the caller's arguments and checks the exit code. Id takes the trimmed output as the new
 * record's ID, and Raw reads a value straight from the database with SQL to check what a command
 * wrote. The tests add and search clients and visits, refuse bad input without writing anything,
 * and add, list and save attachments.
 */
#include "tests/support/CliRunner.h"
#include "tests/support/DatabaseFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Turns Qt text into std::string so that gtest comparisons and failure messages can print it.
std::string S(const QString& text) {
  return text.toStdString();
}

class RecordsCli : public ::testing::Test {
protected:
  // m_path is already set when this body runs, because members are initialised first; db-status
  // --create leaves an empty database for the test.
  RecordsCli() { EXPECT_EQ(RunKuvoCli({"db-status", "--create", "--db", m_path}).code, 0); }

  // Runs a command on the test's database; fails the test on a non-zero
  // exit unless one is expected.
  TCliRun Run(const QString& command, QStringList arguments, int expectedCode = 0) {
    // Prepended in reverse, so the final list reads: command, --db, path, then the caller's
    // arguments.
    arguments.prepend(m_path);
    arguments.prepend("--db");
    arguments.prepend(command);
    TCliRun run = RunKuvoCli(arguments);
    // Cases that are meant to fail pass 1 or 2; on a mismatch the error output is printed.
    EXPECT_EQ(run.code, expectedCode) << S(command) << ": " << S(run.err);
    return run;
  }
  QString Id(const QString& command, const QStringList& arguments) {
    // The program prints the ID followed by a line break, so "1\n" becomes "1".
    return Run(command, arguments).out.trimmed();
  }
  QString Raw(const QString& sql) { return RawValue(m_path, sql); }

  TTempFolder m_folder;
  // Relies on m_folder being declared above it, so that the folder exists before Path is called.
  QString m_path = m_folder.Path("kuvo.db");
};

/// Clients and visits made from field values are saved and logged; the
/// search terms find them; the visit list prints one line per visit.
TEST_F(RecordsCli, ClientsAndVisits) {
  const QString guardian = Id("client-add", {"lastname=Virtanen", "FirstNames=Aino Maria",
                                             "phone=040-123 4567", "dateofbirth=1980-05-01"});
  // The first client in the new database gets ID 1; the searches and visit lists below depend on
  // that numbering.
  EXPECT_EQ(guardian, "1");
  // Field names match in any letter case (lastname, FirstNames). The stored name is upper case
  // with the blanks removed, and the date is stored with a midnight time.
  EXPECT_EQ(Raw("select NormalizedFullName || '|' || DateOfBirth from Client where ID=1"),
            "VIRTANENAINOMARIA|1980-05-01 00:00:00");
  Id("client-add", {"lastname=Virtanen", "firstnames=Leo", "gender=1", "guardianid=" + guardian});
  Id("client-add", {"lastname=O'Brien", "firstnames=Ann"});

  // The reason holds a real line break. No description is given, yet one is stored; the second
  // visit passes --no-type instead.
  const QString visit = Id(
      "visit-add", {"--client", guardian, "reason=Selkä\nkipu", "date=2026-02-03", "payment=5000"});
  EXPECT_EQ(Raw("select Date || '|' || Reason || '|' || Payment || '|' || Description from Visit "
                "where ID=" +
                visit),
            "2026-02-03 00:00:00|Selkä\nkipu|5000|Aikuinen, ensimmäinen käynti");
  // Only this visit exists so far, and it has one change log entry.
  EXPECT_EQ(Raw("select count(*) from VisitChangeLog"), "1");
  // Client 2 is Leo, whose guardian is client 1. His visit is paid in full (2000 of 2000), so it
  // is not uninvoiced.
  Id("visit-add", {"--client", "2", "--no-type", "date=2026-01-10", "payment=2000", "paid=2000",
                   "displayfields1=vfDate, vfPayment"});

  // Each line is the ID, "Last, First", then two visit dates and a closing tab, with "-" where a
  // client has no visits. "(040) 1234" finds "040-123 4567" despite the other punctuation and
  // grouping.
  struct Case {
    QStringList arguments;
    QString expected;
  } searches[] = {
      {{"--name", "virtanen aino"},
       "1\tVirtanen, Aino Maria\t2026-02-03 00:00:00\t2026-02-03 00:00:00\t\n"},
      {{"--name", "Virtanen, L"}, "2\tVirtanen, Leo\t2026-01-10 00:00:00\t2026-01-10 00:00:00\t\n"},
      {{"--name", "ann"}, "3\tO'Brien, Ann\t-\t-\t\n"},
      {{"--phone", "(040) 1234"},
       "1\tVirtanen, Aino Maria\t2026-02-03 00:00:00\t2026-02-03 00:00:00\t\n"},
      {{"--guardian", "1"}, "2\tVirtanen, Leo\t2026-01-10 00:00:00\t2026-01-10 00:00:00\t\n"},
      {{"--uninvoiced"}, "1\tVirtanen, Aino Maria\t2026-02-03 00:00:00\t2026-02-03 00:00:00\t\n"},
      {{"--visit-from", "2026-01-10", "--visit-to", "2026-01-10"},
       "2\tVirtanen, Leo\t2026-01-10 00:00:00\t2026-01-10 00:00:00\t\n"},
      {{"--visit-reason", "kipu"},
       "1\tVirtanen, Aino Maria\t2026-02-03 00:00:00\t2026-02-03 00:00:00\t\n"},
  };
  for (const Case& c : searches) {
    EXPECT_EQ(S(Run("client-search", c.arguments).out), S(c.expected)) << S(c.arguments.join(' '));
  }
  // Aino's visit (2026-02-03) comes before Leo's (2026-01-10), and Ann, who has no visits, is
  // last.
  EXPECT_EQ(S(Run("client-search", {"--sort", "firstvisit", "--descending"}).out),
            "1\tVirtanen, Aino Maria\t2026-02-03 00:00:00\t2026-02-03 00:00:00\t\n"
            "2\tVirtanen, Leo\t2026-01-10 00:00:00\t2026-01-10 00:00:00\t\n"
            "3\tO'Brien, Ann\t-\t-\t\n");

  // --dependents adds Leo's visit through his guardian. The reason's line break is printed as \n.
  // The columns are ID, date, reason, payment, paid and client name.
  EXPECT_EQ(S(Run("visit-list", {"--client", "1", "--dependents"}).out),
            "1\t2026-02-03 00:00:00\tSelkä\\nkipu\t5000\t0\tVirtanen, Aino Maria\t\n"
            "2\t2026-01-10 00:00:00\t\t2000\t2000\tVirtanen, Leo\t\n");
  EXPECT_EQ(S(Run("visit-list", {"--client", "1"}).out),
            "1\t2026-02-03 00:00:00\tSelkä\\nkipu\t5000\t0\tVirtanen, Aino Maria\t\n");

  const QString shown = Run("visit-show", {visit, "--history"}).out;
  EXPECT_TRUE(shown.contains("\nreason: Selkä\\nkipu\n")) << S(shown);
  // The history shows the payment moving from its initial 0 to 5000.
  EXPECT_TRUE(shown.contains("\n  payment: 0 --> 5000\n")) << S(shown);
  const QString client = Run("client-show", {"1"}).out;
  // lastvisitdate comes from the visit added above, not from a field that was given.
  EXPECT_TRUE(client.contains("\nlastvisitdate: 2026-02-03 00:00:00\n")) << S(client);
  EXPECT_TRUE(client.contains("\nphone: 040-123 4567\n")) << S(client);
}

/// Bad arguments and values are refused before anything is written.
TEST_F(RecordsCli, BadInputChangesNothing) {
  // This client lets the visit-add cases pass the client check and fail on their field values.
  Id("client-add", {"lastname=Laine"});
  const QString clients = Raw("select count(*) from Client");
  struct Case {
    QString command;
    QStringList arguments;
    // Exit code 1 means a refused value; 2 means an unknown option.
    int code;
    const char* error;
  } cases[] = {
      {"client-add", {"gender=nainen"}, 1, "'nainen' is not a valid integer value"},
      {"client-add", {"shoesize=42"}, 1, "Unknown field: shoesize"},
      {"client-add", {"deleted=1"}, 1, "Unknown field: deleted"},
      {"client-add", {"lastname"}, 1, "Expected FIELD=VALUE: lastname"},
      {"client-add", {"dateofbirth=2024-02-30"}, 1, "Invalid value for dateofbirth: 2024-02-30"},
      {"client-add", {"dateofbirth=garbage"}, 1, "Invalid value for dateofbirth: garbage"},
      {"client-add", {"dateofbirth=05.03.2024"}, 1, "Invalid value for dateofbirth: 05.03.2024"},
      {"client-add", {"gender=7"}, 1, "Invalid value for gender: 7"},
      {"client-add", {"bloodtype=-1"}, 1, "Invalid value for bloodtype: -1"},
      {"client-add", {"maritalstatus=99"}, 1, "Invalid value for maritalstatus: 99"},
      {"client-add", {"guardianid=-3"}, 1, "Invalid value for guardianid: -3"},
      {"client-add", {"guardianid=42"}, 1, "Invalid value for guardianid: 42 (no such client)"},
      {"visit-add",
       {"--client", "1", "date=2026-010-12"},
       1,
       "Invalid value for date: 2026-010-12"},
      {"visit-add", {"--client", "1", "paiddate=2024-13-01"}, 1, "Invalid value for paiddate"},
      {"visit-add",
       {"--client", "1", "displayfields1=vfDate,vfShoeSize"},
       1,
       "Invalid value for displayfields1: vfDate,vfShoeSize"},
      {"visit-add", {"--client", "1", "formtype=8"}, 1, "Invalid value for formtype: 8"},
      {"visit-add", {"--client", "0"}, 1, "Not a valid client ID: 0"},
      {"visit-add", {"--client", "99"}, 1, "Failed to find an existing client with ID 99"},
      {"visit-add", {"--client", "1", "paid=12,50"}, 1, "'12,50' is not a valid integer value"},
      {"client-show", {"42"}, 1, "Failed to find an existing client with ID 42"},
      {"client-search", {"--sort", "shoesize"}, 1, "Unknown sort key: shoesize"},
      {"client-search", {"--visit-from", "eilen"}, 1, "Not a date (yyyy-mm-dd): eilen"},
      {"attachment-add", {"--client", "1", m_folder.Path("missing.pdf")}, 1, "missing.pdf"},
      {"attachment-add", {m_folder.Path("missing.pdf")}, 1, "Give either --client or --visit"},
      {"client-search", {"--no-such-option"}, 2, "Unknown option"},
  };
  for (const Case& c : cases) {
    const TCliRun run = Run(c.command, c.arguments, c.code);
    // Only part of the error text is matched, e.g. the file name for a missing attachment.
    EXPECT_TRUE(run.err.contains(c.error)) << S(c.command) << ": " << S(run.err);
  }
  // Checked after every case has run, so no case may have added a client, visit or attachment.
  EXPECT_EQ(Raw("select count(*) from Client"), clients);
  EXPECT_EQ(Raw("select count(*) from Visit"), "0");
  EXPECT_EQ(Raw("select count(*) from Attachment"), "0");
}

/// Attachments: added to a visit they are listed there and not on the
/// client; saved back byte for byte; a file over 10 MiB needs --yes.
TEST_F(RecordsCli, Attachments) {
  Id("client-add", {"lastname=Laine"});
  const QString visit = Id("visit-add", {"--client", "1"});
  // A file name with non-ASCII letters, a blank and quotes. The length 12 is given because the
  // literal holds a NUL, which would otherwise end it early.
  const QString file = m_folder.Path("lähete 'A'.pdf");
  WriteFile(file, QByteArray("%PDF-1.4\n\x00\x01\xff", 12));
  const QString id =
      Id("attachment-add", {"--visit", visit, "--description", "Lääkärin lähete", file});
  const QString listed = Run("attachment-list", {"--visit", visit}).out;
  // Listed as ID, file name, size "12 B" and description.
  EXPECT_TRUE(listed.startsWith(id + "\tlähete 'A'.pdf\t12 B\tLääkärin lähete\t")) << S(listed);
  EXPECT_EQ(listed.count('\n'), 1);
  // An attachment added to a visit is not listed for its client.
  EXPECT_EQ(S(Run("attachment-list", {"--client", "1"}).out), "");
  const QString copy = m_folder.Path("copy.pdf");
  Run("attachment-save", {id, copy});
  EXPECT_EQ(ReadFile(copy), ReadFile(file));

  const QString big = m_folder.Path("big.bin");
  // 10 MiB is 10485760 bytes, so this file is one byte over the limit.
  WriteFile(big, QByteArray(10485761, 'x'));
  const TCliRun refused = Run("attachment-add", {"--client", "1", big}, 1);
  EXPECT_TRUE(refused.err.contains("Suuri liitetiedosto")) << S(refused.err);
  // The refused add left only the first attachment.
  EXPECT_EQ(Raw("select count(*) from Attachment"), "1");
  Id("attachment-add", {"--client", "1", "--yes", big});
  // An attachment added with --client alone has no visit ID.
  EXPECT_EQ(Raw("select Size from Attachment where VisitID is null"), "10485761");
}

}  // namespace
