/*
 * Runs the kuvo-cli backup command on a practice it has just created and checks the result line,
 * the archive's entry count and the lastbackupdate row in Status. A second backup is then given a
 * settings path that does not exist, and it must write that file as well as the archive.
 */
#include "tests/support/CliRunner.h"
#include "tests/support/DatabaseFixtures.h"
#include "tests/support/TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Returns the exit status and copies standard output into out only when a pointer is given.
int RunCli(const QStringList& arguments, QString* out = nullptr) {
  const TCliRun run = RunKuvoCli(arguments);
  if (out) {
    *out = run.out;
  }
  return run.code;
}

/// kuvo-cli backup writes the two-entry archive (".zip" added) and records
/// the date.
TEST(CliBackup, WritesArchiveAndRecordsDate) {
  TTempFolder folder;
  const QString db = folder.Path("kuvo.db");
  const QString settings = folder.Path("settings.xml");
  ASSERT_EQ(RunCli({"db-status", "--create", "--db", db}), 0);
  WriteFile(settings, "<configuration/>");

  QString out;
  // The target is named without ".zip", so the archive is looked for as kopio.zip below.
  EXPECT_EQ(RunCli({"backup", "--db", db, "--settings", settings, folder.Path("kopio")}, &out), 0);
  EXPECT_TRUE(out.startsWith("Varmuuskopio luotu: ")) << out.toStdString();
  QProcess unzip;
  unzip.start("unzip", {"-Z1", folder.Path("kopio.zip")});
  ASSERT_TRUE(unzip.waitForFinished());
  // unzip -Z1 prints one entry name per line; SkipEmptyParts drops the empty piece after the final
  // newline, so the count equals the number of entries.
  EXPECT_EQ(QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size(),
            2);
  EXPECT_NE(RawValue(db, "select Value from Status where Name = 'lastbackupdate'"), "");

  // A practice without its settings file gets one written first.
  EXPECT_EQ(
      RunCli({"backup", "--db", db, "--settings", folder.Path("none.xml"), folder.Path("b.zip")}),
      0);
  EXPECT_TRUE(QFile::exists(folder.Path("none.xml")));
  EXPECT_TRUE(QFile::exists(folder.Path("b.zip")));
}

}  // namespace
