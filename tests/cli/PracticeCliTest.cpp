// kuvo-cli opens a practice as the program does: its settings file (the
// Database key, the language), the missing database refused, backups and
// restores of the real practice, the way a cron job runs them.

#include "storage/Backup.h"
#include "tests/support/CliRunner.h"
#include "tests/support/DatabaseFixtures.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

// A home folder of the test's own, as cron would start the tool in it.
class PracticeCli : public testing::Test {
protected:
  QString Home() const { return m_folder.Path("koti"); }
  QString DataFolder() const { return Home() + "/Library/Kuvo"; }
  TCliRun Run(const QStringList& arguments) {
    QProcessEnvironment environment;
    environment.insert("HOME", Home());
    return RunKuvoCli(arguments, environment);
  }
  // A practice with one client, made by the tool itself.
  QString NewPractice(const QString& path, const QString& client = "Äijälä") {
    EXPECT_EQ(Run({"db-status", "--create", "--db", path}).code, 0);
    EXPECT_EQ(Run({"client-add", "--db", path, "lastname=" + client}).code, 0);
    return path;
  }
  void WriteSettings(const QString& attributes) {
    QDir().mkpath(DataFolder());
    WriteFile(DataFolder() + "/settings.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<configuration UTF-8=\"True\" " +
                  attributes.toUtf8() + "/>\n");
  }
  static QStringList Entries(const QString& archive) {
    QProcess unzip;
    unzip.start("unzip", {"-Z1", archive});
    unzip.waitForFinished();
    return QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  }
  // The database entry of an archive, unpacked.
  QString Unpacked(const QString& archive, const QString& database) {
    QProcess unzip;
    unzip.start("unzip", {"-p", archive, BackupEntryName(database)});
    unzip.waitForFinished();
    const QString path = m_folder.Path("purettu.db");
    QFile::remove(path);
    WriteFile(path, unzip.readAllStandardOutput());
    return path;
  }
  static QString Clients(const QString& database) {
    return RawValue(database, "select group_concat(LastName, ',') from Client");
  }

  TTempFolder m_folder;
};

/// The local setting Database names the practice: backup archives that
/// file, and no stray database is made in the default place.
TEST_F(PracticeCli, BackupFollowsTheDatabaseSetting) {
  const QString practice = NewPractice(m_folder.Path("vastaanotto/asiakkaat.db"));
  WriteSettings("Database=\"" + practice.toHtmlEscaped() + "\"");
  const QString archive = m_folder.Path("kopio.zip");
  const TCliRun run = Run({"backup", archive});
  ASSERT_EQ(run.code, 0) << S(run.err);
  EXPECT_EQ(Entries(archive), (QStringList{BackupEntryName(practice),
                                           BackupEntryName(DataFolder() + "/settings.xml")}));
  EXPECT_EQ(Clients(Unpacked(archive, practice)), "Äijälä");
  EXPECT_FALSE(QFileInfo::exists(DataFolder() + "/kuvo.db"));
}

/// A database file that does not exist is refused by every command with
/// its name and exit status 1, and nothing is created: a misspelt --db, or
/// no practice at all in the default place. db-status --create makes one.
TEST_F(PracticeCli, MissingDatabaseIsRefused) {
  const QString misspelt = m_folder.Path("kuov.db");
  const QStringList commands[] = {
      {"backup", m_folder.Path("kopio.zip")},
      {"client-add", "lastname=Virtanen"},
      {"client-search", "--name", "Virtanen"},
      {"invoice-create", "--client", "1"},
      {"db-status"},
      {"maintain"},
  };
  for (const QStringList& command : commands) {
    for (const QString& database : {misspelt, QString()}) {
      QStringList arguments = command;
      if (!database.isEmpty()) {
        arguments << "--db" << database;
      }
      const TCliRun run = Run(arguments);
      EXPECT_EQ(run.code, 1) << S(arguments.join(' '));
      const QString expected = database.isEmpty() ? DataFolder() + "/kuvo.db" : database;
      EXPECT_EQ(run.err.count("Tietokantaa ei löydy (" + expected + ")."), 1)
          << S(arguments.join(' ')) << "\n"
          << S(run.err);
    }
  }
  EXPECT_FALSE(QFileInfo::exists(misspelt));
  EXPECT_FALSE(QFileInfo::exists(DataFolder()));
  EXPECT_EQ(Run({"db-status", "--create", "--db", misspelt}).code, 0);
  EXPECT_TRUE(QFileInfo::exists(misspelt));
}

/// An English practice upgraded by the tool: the visit types get the
/// English names, so the legacy fees find them and are moved over once.
TEST_F(PracticeCli, UpgradesAnEnglishPracticeWithItsFees) {
  WriteSettings("Language=\"en\"");
  const QString practice = m_folder.Path("kuvo.db");
  CreateVersion20Database(practice);
  RawExec(practice, {"insert into Settings (Name, Data) values ('AdultFirstVisitFee', '6500')",
                     "insert into Settings (Name, Data) values ('AdultFirstVisitVAT', '2400')"});
  const TCliRun run = Run({"db-status", "--db", practice});
  ASSERT_EQ(run.code, 0) << S(run.err);
  EXPECT_TRUE(run.out.contains("state: upgraded\n"));
  EXPECT_TRUE(run.err.contains("The database has been upgraded.")) << S(run.err);
  EXPECT_EQ(RawValue(practice,
                     "select Fee || '/' || VAT from VisitType where Name = "
                     "'Adult, first visit'"),
            "6500/2400");
  EXPECT_EQ(RawValue(practice, "select Data from Settings where Name = 'VisitTypeFeesMigrated'"),
            "1");
  // The tool leaves the settings file as it was.
  EXPECT_EQ(ReadFile(DataFolder() + "/settings.xml").count("Language"), 1);
}

/// A practice used only from the command line has no settings file: the
/// backup writes one first (private, in a private data folder) and archives
/// both files.
TEST_F(PracticeCli, BackupWithoutSettingsFile) {
  const QString practice = NewPractice(m_folder.Path("kuvo.db"));
  ASSERT_FALSE(QFileInfo::exists(DataFolder()));
  const QString archive = m_folder.Path("kopio.zip");
  const TCliRun run = Run({"backup", "--db", practice, archive});
  ASSERT_EQ(run.code, 0) << S(run.err);
  EXPECT_EQ(Entries(archive).size(), 2);
  EXPECT_EQ(FileMode(DataFolder()), 0700);
  EXPECT_EQ(FileMode(DataFolder() + "/settings.xml"), 0600);
  EXPECT_EQ(FileMode(archive), 0600);
  EXPECT_EQ(FileMode(practice), 0600);
}

/// A second program has the practice open in write-ahead-log mode with
/// committed rows still in its log: the archive holds them.
TEST_F(PracticeCli, BackupWhileAnotherProgramWrites) {
  const QString practice = NewPractice(m_folder.Path("kuvo.db"));
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(practice).constData(), &writer), SQLITE_OK);
  sqlite3_exec(writer,
               "pragma journal_mode = wal; pragma wal_autocheckpoint = 0; "
               "insert into Client (LastName) values ('Lokissa')",
               nullptr, nullptr, nullptr);
  const QString archive = m_folder.Path("kopio.zip");
  const TCliRun run = Run({"backup", "--db", practice, archive});
  sqlite3_close(writer);
  ASSERT_EQ(run.code, 0) << S(run.err);
  EXPECT_EQ(Clients(Unpacked(archive, practice)), "Äijälä,Lokissa");
}

/// Backup, a change, restore: the data as at the backup, the replaced
/// files beside; an encrypted archive needs its password, and a wrong one
/// changes nothing.
TEST_F(PracticeCli, RestoreRoundTrips) {
  const QString practice = NewPractice(m_folder.Path("kuvo.db"));
  const QString plain = m_folder.Path("kopio.zip");
  ASSERT_EQ(Run({"backup", "--db", practice, plain}).code, 0);
  WriteFile(m_folder.Path("salasana"), "Ruusu ja Lilja 2026\n");
  WriteFile(m_folder.Path("väärä"), "ruusu\n");
  const QString encrypted = m_folder.Path("salattu.zip");
  ASSERT_EQ(
      Run({"backup", "--db", practice, "--password-file", m_folder.Path("salasana"), encrypted})
          .code,
      0);
  ASSERT_EQ(Run({"client-add", "--db", practice, "lastname=Öhman"}).code, 0);

  TCliRun run = Run({"restore", "--db", practice, plain});
  EXPECT_EQ(run.code, 1) << "not confirmed";
  EXPECT_TRUE(run.out.contains("Asiakkaita: 1\n")) << S(run.out);
  EXPECT_EQ(Clients(practice), "Äijälä,Öhman");

  run = Run({"restore", "--db", practice, "--yes", encrypted});
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.err.contains("Varmuuskopio on salattu.")) << S(run.err);
  run = Run(
      {"restore", "--db", practice, "--yes", "--password-file", m_folder.Path("väärä"), encrypted});
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.err.contains("Varmuuskopion salasana on väärä. Tietoja ei muutettu."));
  EXPECT_EQ(Clients(practice), "Äijälä,Öhman");

  run = Run({"restore", "--db", practice, "--yes", "--password-file", m_folder.Path("salasana"),
             encrypted});
  ASSERT_EQ(run.code, 0) << S(run.err);
  EXPECT_TRUE(run.out.contains("Varmuuskopio palautettu.")) << S(run.out);
  EXPECT_EQ(Clients(practice), "Äijälä");
  const QStringList kept = QDir(m_folder.Path()).entryList({"kuvo.db.ennen-palautusta-*"});
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(Clients(m_folder.Path(kept.constFirst())), "Äijälä,Öhman");
}

/// Run from cron (no terminal, no session folder) a backup that goes well
/// prints only its result line and nothing on standard error, so cron has
/// nothing to mail.
TEST_F(PracticeCli, QuietFromCron) {
  const QString practice = NewPractice(m_folder.Path("kuvo.db"));
  QProcessEnvironment cron;
  cron.insert("HOME", Home());
  cron.insert("XDG_RUNTIME_DIR", "");
  const TCliRun run = RunKuvoCli({"backup", "--db", practice, m_folder.Path("kopio.zip")}, cron);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(S(run.err), "");
  EXPECT_EQ(S(run.out), S("Varmuuskopio luotu: " + m_folder.Path("kopio.zip") + "\n"));
}

/// A start that fails says so once; a database another program keeps
/// locked is said to be in use, not damaged; maintain compacts on demand.
TEST_F(PracticeCli, MessagesOfAFailedStartAndMaintain) {
  const QString practice = NewPractice(m_folder.Path("kuvo.db"));
  RawExec(m_folder.Path("rikki.db"), {"create table Status (ID INTEGER PRIMARY KEY, Name, Value)"});
  TCliRun run = Run({"db-status", "--db", m_folder.Path("rikki.db")});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err.count("Tietokannan version tarkistus epäonnistui (database invalid)."), 1)
      << S(run.err);

  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(practice).constData(), &locker), SQLITE_OK);
  sqlite3_exec(locker, "begin exclusive", nullptr, nullptr, nullptr);
  run = Run({"db-status", "--db", practice});
  sqlite3_exec(locker, "rollback", nullptr, nullptr, nullptr);
  sqlite3_close(locker);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err.count("Tietokanta on toisen ohjelman käytössä (SQLITE_BUSY"), 1) << S(run.err);

  run = Run({"maintain", "--db", practice});
  EXPECT_EQ(run.code, 0) << S(run.err);
  EXPECT_TRUE(run.err.contains("Tietokantaa tiivistetään...")) << S(run.err);
  EXPECT_TRUE(run.out.contains("size after: ")) << S(run.out);
}

}  // namespace
