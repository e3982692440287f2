/*
 * Tests OpenAtStart, which opens or creates the database at a path, reports the resulting state
 * and whether the program may continue, and shows messages that TScriptedInteraction records. Each
 * case prepares a file: none at all, an old fixture, a Status table with no rows, a file that is
 * not a database, a fixture marked with a version whose upgrade fails, or a read-only file. It
 * then checks canContinue, the state, the recorded messages or questions and, where it matters,
 * that the file's bytes did not change. FastLocks is passed in as a setup hook for the database
 * handle.
 */
#include "foundation/Messages.h"
#include "storage/DatabaseStartup.h"
#include "tests/support/DatabaseFixtures.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

std::string S(const QString& text) { return text.toStdString(); }

// The sleeper does nothing and the busy timeout is zero, so a lock retry or an unreadable file
// fails without real waiting and the tests stay quick.
void FastLocks(TKuvoDatabase& db) {
  TKuvoDatabase::TRetryPolicy policy;
  policy.sleeper = [](std::chrono::milliseconds) {};
  db.SetRetryPolicy(policy);
  db.SetBusyTimeout(0);
}

TEST(OpenAtStart, CreatesThenFindsCurrent) {
  TTempFolder folder;
  const QString path = folder.Path("kuvo.db");
  {
    TScriptedInteraction ui;
    TOpenAtStartResult result = OpenAtStart(path, FastLocks);
    EXPECT_TRUE(result.canContinue);
    EXPECT_EQ(result.state, dbsNoDatabase);
    EXPECT_EQ(ui.messages,
              QStringList{"Aikaisempaa tietokantaa ei löytynyt. Uusi tietokanta on luotu."});
    // The first start also runs maintenance, so the new file already holds a last vacuum row.
    EXPECT_NE(RawValue(path, "select Value from Status where Name = 'last vacuum'"), "");
  }
  {
    TScriptedInteraction ui;
    TOpenAtStartResult result = OpenAtStart(path, FastLocks);
    EXPECT_TRUE(result.canContinue);
    EXPECT_EQ(result.state, dbsCurrent);
    EXPECT_TRUE(ui.messages.isEmpty());
  }
}

TEST(OpenAtStart, Upgrades) {
  TTempFolder folder;
  const QString path = folder.Path("kuvo.db");
  CreateVersion3Database(path);
  TScriptedInteraction ui;
  TOpenAtStartResult result = OpenAtStart(path, FastLocks);
  EXPECT_TRUE(result.canContinue);
  EXPECT_EQ(result.state, dbsUpgraded);
  EXPECT_EQ(ui.messages, QStringList{"Tietokanta on päivitetty."});
}

TEST(OpenAtStart, NoVersionEndsTheProgram) {
  TTempFolder folder;
  const QString path = folder.Path("kuvo.db");
  // A Status table with no version row leads to the "database invalid" message and ends the start.
  RawExec(path, {"create table Status (ID INTEGER PRIMARY KEY, Name VARCHAR, Value VARCHAR)"});
  TScriptedInteraction ui;
  TOpenAtStartResult result = OpenAtStart(path, FastLocks);
  EXPECT_FALSE(result.canContinue);
  EXPECT_EQ(ui.messages,
            QStringList{"Tietokannan version tarkistus epäonnistui (database invalid)."});
}

/// A file that is not a database: the engine error goes through the lock
/// question; No ends the start with the message, and the file is untouched.
TEST(OpenAtStart, FileThatIsNotADatabase) {
  TTempFolder folder;
  const QString path = folder.Path("kuvo.db");
  const QByteArray junk = QByteArray("This is a letter, not a database.\n").repeated(200);
  // A non-empty file that is not a database; its bytes are compared at the end to show that the
  // failed start wrote nothing.
  WriteFile(path, junk);
  TScriptedInteraction ui;
  TOpenAtStartResult result = OpenAtStart(path, FastLocks);
  EXPECT_FALSE(result.canContinue);
  EXPECT_EQ(ui.questions.size(), 1);
  EXPECT_EQ(ui.messages, QStringList{"Tietokannan version tarkistus epäonnistui (SQLITE_BUSY - "
                                     "database is locked)."});
  EXPECT_EQ(ReadFile(path), junk);
}

TEST(OpenAtStart, FailedUpgradeNamesTheCause) {
  TTempFolder folder;
  const QString path = folder.Path("kuvo.db");
  CreateVersion20Database(path);
  RawExec(path, {"update Status set Value = '19' where Name = 'version'"});
  TScriptedInteraction ui;
  TOpenAtStartResult result = OpenAtStart(path, FastLocks);
  EXPECT_FALSE(result.canContinue);
  EXPECT_EQ(ui.messages, QStringList{"Tietokannan version tarkistus epäonnistui (SQLITE_ERROR - "
                                     "duplicate column name: Image3)."});
  EXPECT_EQ(RawValue(path, "select Value from Status where Name = 'version'"), "19");
}

/// A read-only file: an old one cannot be upgraded (and stays as it was),
/// a current one is used, with the maintenance failure reported.
TEST(OpenAtStart, ReadOnlyFile) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "file permissions do not bind root";
  }
  TTempFolder folder;
  const QString oldPath = folder.Path("old.db");
  CreateVersion3Database(oldPath);
  QFile::setPermissions(oldPath, QFile::ReadOwner);
  const QByteArray before = ReadFile(oldPath);
  {
    TScriptedInteraction ui;
    EXPECT_FALSE(OpenAtStart(oldPath, FastLocks).canContinue);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages.at(0).contains("readonly")) << S(ui.messages.at(0));
  }
  EXPECT_EQ(ReadFile(oldPath), before);

  const QString currentPath = folder.Path("current.db");
  {
    TScriptedInteraction ui;
    ASSERT_TRUE(OpenAtStart(currentPath, FastLocks).canContinue);
  }
  // Removing the vacuum date makes maintenance due on the next start, so on the read-only file
  // opening succeeds while maintenance fails.
  RawExec(currentPath, {"delete from Status where Name = 'last vacuum'"});
  QFile::setPermissions(currentPath, QFile::ReadOwner);
  TScriptedInteraction ui;
  TOpenAtStartResult result = OpenAtStart(currentPath, FastLocks);
  EXPECT_TRUE(result.canContinue);
  EXPECT_TRUE(result.maintenanceFailed);
  ASSERT_EQ(ui.messages.size(), 1);
  EXPECT_TRUE(ui.messages.at(0).startsWith("Tietokannan ylläpitotoiminto epäonnistui ("));
}

}  // namespace
