/*
 * Runs kuvo-cli db-status on a database that is new, one that is old, one with its Status rows
 * removed, and files that are read-only. For each it checks the state line on standard output, the
 * message on standard error and the exit status. Status 0 is expected for success, 1 for a
 * database that cannot be used and 2 for an unknown command. The read-only test takes a byte
 * snapshot of each file and compares it after the run to prove the file was not changed.
 */
#include "tests/support/CliRunner.h"
#include "tests/support/DatabaseFixtures.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QProcess>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using TRun = TCliRun;

// Passes asOtherUser on to RunKuvoCli unchanged.
TRun RunCli(const QStringList& arguments, bool asOtherUser = false) {
  return RunKuvoCli(arguments, asOtherUser);
}

/// db-status creates, then finds current, and prints the schema version.
TEST(CliDbStatus, CreatesThenCurrent) {
  TTempFolder folder;
  // The folder sub does not exist yet; the create run is still expected to succeed.
  const QString path = folder.Path("sub/kuvo.db");
  TRun first = RunCli({"db-status", "--create", "--db", path});
  EXPECT_EQ(first.code, 0) << first.err.toStdString();
  EXPECT_TRUE(first.out.contains("state: created\n")) << first.out.toStdString();
  EXPECT_TRUE(first.out.contains("schema version: 24\n"));
  EXPECT_TRUE(first.err.contains("Uusi tietokanta on luotu."));

  TRun second = RunCli({"db-status", "--db", path});
  EXPECT_EQ(second.code, 0);
  EXPECT_TRUE(second.out.contains("state: current\n"));
}

// Without --create, a version 3 database must be reported as upgraded.
TEST(CliDbStatus, Upgrades) {
  TTempFolder folder;
  const QString path = folder.Path("kuvo.db");
  CreateVersion3Database(path);
  TRun run = RunCli({"db-status", "--db", path});
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(run.out.contains("state: upgraded\n"));
}

TEST(CliDbStatus, UnusableDatabaseFails) {
  TTempFolder folder;
  const QString path = folder.Path("kuvo.db");
  CreateVersion3Database(path);
  // With every Status row removed, the version check fails and the run exits with 1.
  RawExec(path, {"delete from Status"});
  TRun run = RunCli({"db-status", "--db", path});
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.err.contains("Tietokannan version tarkistus epäonnistui (database invalid)."));

  // An unknown command exits with 2, which keeps it apart from status 1 for database errors.
  EXPECT_EQ(RunCli({"no-such-command"}).code, 2);
}

/// A read-only file: an old one cannot be upgraded and stays exactly as it
/// was; a current one is used and the failed maintenance is reported.
TEST(CliDbStatus, ReadOnlyFiles) {
  TTempFolder folder;
  // Gives the owner read, write and search on the folder, but gives others only read and search.
  QFile::setPermissions(folder.Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadOther | QFile::ExeOther);
  const QString oldPath = folder.Path("old.db");
  CreateVersion3Database(oldPath);
  const QString currentPath = folder.Path("current.db");
  ASSERT_EQ(RunCli({"db-status", "--create", "--db", currentPath}).code, 0);
  // Removes the last vacuum row from the current database; its read-only run below is expected to
  // report maintenance: failed.
  RawExec(currentPath, {"delete from Status where Name = 'last vacuum'"});
  for (const QString& path : {oldPath, currentPath}) {
    // Makes both files readable and writable by no one.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther);
  }
  const QByteArray oldBefore = ReadFile(oldPath);
  const QByteArray currentBefore = ReadFile(currentPath);

  // The old file cannot be upgraded, so the run fails with SQLITE_READONLY and the file's bytes
  // must stay as they were.
  TRun old = RunCli({"db-status", "--db", oldPath}, true);
  EXPECT_EQ(old.code, 1);
  EXPECT_TRUE(old.err.contains("Tietokannan version tarkistus epäonnistui (SQLITE_READONLY"))
      << old.err.toStdString();
  EXPECT_EQ(ReadFile(oldPath), oldBefore);

  TRun current = RunCli({"db-status", "--db", currentPath}, true);
  // A failed maintenance step still exits with 0: the database is usable, and the failure is only
  // reported.
  EXPECT_EQ(current.code, 0);
  EXPECT_TRUE(current.out.contains("maintenance: failed"));
  EXPECT_TRUE(current.err.contains("Tietokannan ylläpitotoiminto epäonnistui ("))
      << current.err.toStdString();
  EXPECT_EQ(ReadFile(currentPath), currentBefore);
}

}  // namespace
