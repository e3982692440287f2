// Opening a practice, its backups and restoring them, on real files.

#include "foundation/PrivateFolder.h"
#include "storage/Backup.h"
#include "storage/LocalSettings.h"
#include "storage/Practice.h"
#include "storage/Restore.h"
#include "storage/Transaction.h"
#include "tests/support/CliRunner.h"
#include "tests/support/DatabaseFixtures.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

class PracticeFiles : public testing::Test {
protected:
  TPracticeOptions Options() const {
    TPracticeOptions options;
    options.dataFolder = m_folder.Path("home/Library/Kuvo");
    options.setUpTranslation = false;
    return options;
  }
  std::unique_ptr<TPractice> Open(TPracticeOptions options) {
    auto practice = std::make_unique<TPractice>(std::move(options));
    EXPECT_TRUE(practice->Open()) << S(m_ui.messages.join('\n'));
    return practice;
  }
  QString Clients(const QString& database) {
    return RawValue(database, "select group_concat(LastName, ',') from Client");
  }
  QStringList Files(const QString& folder) const {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  }

  TTempFolder m_folder;
  TScriptedInteraction m_ui;
  TClockGuard m_clock{TDateTime::FromDateTime(2026, 12, 14, 9, 30, 0)};
};

/// A first start makes the data folder readable only by the user, and the
/// database and settings file too; the Database setting names the file
/// used. A folder and a database open to others are tightened when the
/// practice opens, and said so.
TEST_F(PracticeFiles, KeepsItsFilesPrivate) {
  {
    auto practice = Open(Options());
    EXPECT_EQ(practice->State(), dbsNoDatabase);
    EXPECT_EQ(FileMode(practice->DataFolder()), 0700);
    EXPECT_EQ(FileMode(practice->DatabaseFile()), 0600);
    EXPECT_TRUE(practice->TightenedFiles().isEmpty());
    // The engine's journal of a write takes the database's mode.
    TTransaction write(practice->Database());
    practice->Database().Exec("insert into Client (LastName) values ('Kesken')");
    EXPECT_EQ(FileMode(practice->DatabaseFile() + "-journal"), 0600);
  }
  const QString data = Options().dataFolder;
  EXPECT_EQ(FileMode(data + "/settings.xml"), 0600);

  const QString elsewhere = m_folder.Path("muualla/vastaanotto.db");
  QDir().mkpath(m_folder.Path("muualla"));
  QFile::copy(data + "/kuvo.db", elsewhere);
  RawExec(elsewhere, {"insert into Client (LastName) values ('Muualla')"});
  ::chmod(QFile::encodeName(elsewhere).constData(), 0644);
  ::chmod(QFile::encodeName(data).constData(), 0755);
  {
    TKuvoLocalSettings settings(data + "/settings.xml");
    settings.SetValue(LocalKey::Database, elsewhere);
  }
  auto practice = Open(Options());
  EXPECT_EQ(S(practice->Database().FileName()), S(elsewhere));
  EXPECT_EQ(practice->TightenedFiles(), (QStringList{QDir::cleanPath(data), elsewhere}));
  EXPECT_EQ(FileMode(data), 0700);
  EXPECT_EQ(FileMode(elsewhere), 0600);
}

/// Without permission to create, a missing database is refused with its
/// name and nothing is made: no file, no folder.
TEST_F(PracticeFiles, RefusesMissingDatabase) {
  TPracticeOptions options = Options();
  options.createDatabase = false;
  options.createDataFolder = false;
  options.databaseFile = m_folder.Path("kirjoitusvirhe/kuvo.db");
  TPractice practice(options);
  EXPECT_FALSE(practice.Open());
  EXPECT_EQ(m_ui.messages, QStringList{"Tietokantaa ei löydy (" + options.databaseFile + ")."});
  EXPECT_FALSE(QFileInfo::exists(m_folder.Path("kirjoitusvirhe")));
  EXPECT_FALSE(QFileInfo::exists(Options().dataFolder));
}

/// The program's extra indices go into files of its own version or older;
/// a newer program's file is used as it is.
TEST_F(PracticeFiles, ExtraIndicesOnlyOnOwnVersion) {
  const QString database = Open(Options())->DatabaseFile();
  EXPECT_TRUE(IndicesOf(database).contains("VisitClientIDDeletedDate"));
  RawExec(database, {"drop index VisitClientIDDeletedDate",
                     "update Status set Value = '25' where Name = 'version'"});
  Open(Options());
  EXPECT_FALSE(IndicesOf(database).contains("VisitClientIDDeletedDate"));
}

/// A practice that holds a second program's open write-ahead log: the
/// backup holds every committed row, also those still in the log.
TEST_F(PracticeFiles, BackupHoldsWhatIsInTheLog) {
  auto practice = Open(Options());
  const QString database = practice->DatabaseFile();
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(database).constData(), &writer), SQLITE_OK);
  sqlite3_exec(writer,
               "pragma journal_mode = wal; pragma wal_autocheckpoint = 0; "
               "insert into Client (LastName) values ('Lokissa')",
               nullptr, nullptr, nullptr);
  ASSERT_GT(QFileInfo(database + "-wal").size(), 0);

  const QString archive = m_folder.Path("kopio.zip");
  practice->CreateBackup(archive);
  sqlite3_close(writer);
  QProcess unzip;
  unzip.start("unzip", {"-p", archive, BackupEntryName(database)});
  ASSERT_TRUE(unzip.waitForFinished());
  WriteFile(m_folder.Path("purettu.db"), unzip.readAllStandardOutput());
  EXPECT_EQ(Clients(m_folder.Path("purettu.db")), "Lokissa");
  EXPECT_EQ(RawValue(m_folder.Path("purettu.db"), "pragma integrity_check"), "ok");
}

/// The temporary files of a killed backup (the snapshot in the private
/// folder, the half-written archive beside its target) go at the next
/// backup; those of a running program stay.
TEST_F(PracticeFiles, BackupRemovesWhatAKilledOneLeft) {
  auto practice = Open(Options());
  QProcess finished;
  finished.start("true");
  const qint64 deadPid = finished.processId();
  ASSERT_TRUE(finished.waitForFinished());
  const QString dead = QString::number(deadPid);
  const QString stalePartial = m_folder.Path(".kuvo-tmp~" + dead + "~Kuvo Backup 20261213.zip");
  const QString staleWriter = stalePartial + ".Ab12Cd";
  const QString staleSnapshot = PrivateTempFolder() + "backup~" + dead + "~kuvo.db";
  const QString running = m_folder.Path(".kuvo-tmp~1~toinen.zip");
  for (const QString& file : {stalePartial, staleWriter, staleSnapshot, running}) {
    WriteFile(file, "kesken");
  }
  practice->CreateBackup(m_folder.Path("Kuvo Backup 20261214.zip"));
  EXPECT_FALSE(QFileInfo::exists(stalePartial));
  EXPECT_FALSE(QFileInfo::exists(staleWriter));
  EXPECT_FALSE(QFileInfo::exists(staleSnapshot));
  EXPECT_TRUE(QFileInfo::exists(running));
}

/// Backup, a change, restore: the data and settings as at the backup, the
/// replaced files kept beside with the moment in their names, nothing else
/// left over, and the practice open again on the restored file.
TEST_F(PracticeFiles, RestoreRoundTrip) {
  auto practice = Open(Options());
  const QString database = practice->DatabaseFile();
  RawExec(database, {"insert into Client (LastName) values ('Äijälä')"});
  practice->LocalSettings().SetValue(LocalKey::ClientTabs, false);
  const QString archive = m_folder.Path("kopio.zip");
  practice->CreateBackup(archive);
  RawExec(database, {"insert into Client (LastName) values ('Öhman')"});
  practice->LocalSettings().SetValue(LocalKey::ClientTabs, true);
  practice->Database().Query("select count(*) from Client");

  m_clock.Set(TDateTime::FromDateTime(2026, 12, 15, 10, 5, 7));
  auto restore = practice->PrepareRestore(archive);
  const TBackupContents& contents = restore->Contents();
  EXPECT_EQ(contents.clients, 1);
  EXPECT_EQ(contents.visits, 0);
  EXPECT_EQ(contents.schemaVersion, 24);
  EXPECT_EQ(contents.lastBackup, TDateTime::FromDateTime(2026, 12, 14, 9, 30, 0));
  EXPECT_FALSE(contents.encrypted);
  EXPECT_EQ(Clients(database), "Äijälä,Öhman");

  const QStringList kept = practice->Restore(*restore);
  const QString suffix = ".ennen-palautusta-20261215-100507";
  EXPECT_EQ(kept, (QStringList{database + suffix, practice->SettingsFile() + suffix}));
  EXPECT_TRUE(practice->IsOpen());
  EXPECT_EQ(Clients(database), "Äijälä");
  EXPECT_EQ(Clients(database + suffix), "Äijälä,Öhman");
  EXPECT_FALSE(practice->LocalSettings().GetValue(LocalKey::ClientTabs, true));
  EXPECT_EQ(FileMode(database), 0600);
  EXPECT_EQ(Files(practice->DataFolder()),
            (QStringList{"kuvo.db", "kuvo.db" + suffix, "settings.xml", "settings.xml.bak",
                         "settings.xml" + suffix}));
  practice->Database().Query("select count(*) from Client");
  EXPECT_EQ(practice->Database().Fields(0).AsInteger(), 1);
}

/// Archives that must not be restored are refused with the reason, and the
/// practice stays exactly as it was: a damaged entry, a ZIP that is not a
/// backup, a database of a newer program, a database that fails its
/// integrity check.
TEST_F(PracticeFiles, RefusedArchivesChangeNothing) {
  auto practice = Open(Options());
  const QString database = practice->DatabaseFile();
  RawExec(database, {"insert into Client (LastName) values ('Nykyinen')"});
  const QString good = m_folder.Path("kopio.zip");
  practice->CreateBackup(good);

  const QString damaged = m_folder.Path("vioittunut.zip");
  QByteArray bytes = ReadFile(good);
  bytes[bytes.size() / 3] = static_cast<char>(bytes[bytes.size() / 3] ^ 0x55);
  WriteFile(damaged, bytes);

  const QString letter = m_folder.Path("kirje.zip");
  WriteFile(m_folder.Path("kirje.txt"), "Hei!");
  QProcess zip;
  zip.start("zip", {"-qj", letter, m_folder.Path("kirje.txt"), m_folder.Path("kirje.txt")});
  ASSERT_TRUE(zip.waitForFinished());

  const auto archiveOf = [&](const QString& name, const QStringList& change) {
    const QString copy = m_folder.Path(name + ".db");
    QFile::copy(database, copy);
    RawExec(copy, change);
    const QString settings = m_folder.Path(name + ".xml");
    WriteFile(settings, "<configuration/>");
    QProcess pack;
    pack.start("zip", {"-qj", m_folder.Path(name + ".zip"), copy, settings});
    EXPECT_TRUE(pack.waitForFinished());
    return m_folder.Path(name + ".zip");
  };
  const QString newer =
      archiveOf("uudempi", {"update Status set Value = '31' where Name = 'version'"});
  const QString broken = archiveOf("rikki", {"pragma writable_schema = on",
                                             "update sqlite_master set rootpage = 999 where name = "
                                             "'ClientNormalizedLastName'"});

  const QByteArray databaseBefore = ReadFile(database);
  const QStringList filesBefore = Files(practice->DataFolder());
  const struct {
    QString archive;
    const char* reason;
  } cases[] = {
      {damaged, "Varmuuskopion palautus epäonnistui ("},
      {letter, "tiedosto ei ole Kuvon varmuuskopio"},
      {newer, "varmuuskopio on tehty ohjelman uudemmalla versiolla (tietokannan versio 31)"},
      {broken, "varmuuskopion tietokanta on vioittunut"},
      {m_folder.Path("puuttuu.zip"), "puuttuu.zip"},
  };
  for (const auto& c : cases) {
    try {
      practice->PrepareRestore(c.archive);
      ADD_FAILURE() << S(c.archive);
    } catch (const EKuvoError& e) {
      EXPECT_TRUE(e.Message().startsWith("Varmuuskopion palautus epäonnistui (")) << S(e.Message());
      EXPECT_TRUE(e.Message().contains(c.reason)) << S(e.Message());
    }
    EXPECT_EQ(Files(practice->DataFolder()), filesBefore) << S(c.archive);
  }
  EXPECT_EQ(ReadFile(database), databaseBefore);
}

/// A failure while the files are being replaced puts the earlier ones
/// back: the settings' replacement has vanished after the database's was
/// put in place.
TEST_F(PracticeFiles, FailedReplacementPutsEverythingBack) {
  auto practice = Open(Options());
  const QString database = practice->DatabaseFile();
  const QString archive = m_folder.Path("kopio.zip");
  practice->CreateBackup(archive);
  RawExec(database, {"insert into Client (LastName) values ('Uusi')"});
  practice->Database().Close();
  const QByteArray before = ReadFile(database);
  const QByteArray settingsBefore = ReadFile(practice->SettingsFile());

  auto restore = practice->PrepareRestore(archive);
  const QStringList pending =
      QDir(practice->DataFolder())
          .entryList({".kuvo-tmp~*~settings.xml"}, QDir::Files | QDir::Hidden);
  ASSERT_EQ(pending.size(), 1);
  QFile::remove(practice->DataFolder() + pending.constFirst());
  EXPECT_THROW(practice->Restore(*restore), EKuvoError);
  EXPECT_EQ(ReadFile(database), before);
  EXPECT_EQ(ReadFile(practice->SettingsFile()), settingsBefore);
  EXPECT_EQ(Files(practice->DataFolder()), (QStringList{"kuvo.db", "settings.xml"}));
  EXPECT_EQ(Clients(database), "Uusi");
}

/// An encrypted archive: a password is needed, a wrong one is refused, the
/// right one restores, and the passphrase of the protected settings comes
/// back with it. Info-ZIP's unzip, which knows no AES, cannot read it;
/// 7-Zip can, with the password.
TEST_F(PracticeFiles, EncryptedArchive) {
  auto practice = Open(Options());
  const QString database = practice->DatabaseFile();
  RawExec(database, {"insert into Client (LastName) values ('Salainen')"});
  const QString passphrase = QDir::homePath() + "/Library/Kuvo/passphrase";
  QDir().mkpath(QFileInfo(passphrase).absolutePath());
  WriteFile(passphrase, "vanha-avain\n");
  const QString archive = m_folder.Path("salattu.zip");
  practice->CreateBackup(archive, "Kissa ja koira 9");
  WriteFile(passphrase, "uusi-avain\n");
  RawExec(database, {"delete from Client"});

  QProcess unzip;
  unzip.start("unzip", {"-p", "-P", "Kissa ja koira 9", archive, BackupEntryName(database)});
  ASSERT_TRUE(unzip.waitForFinished());
  EXPECT_FALSE(unzip.readAllStandardOutput().startsWith("SQLite format 3"));
  // 7-Zip reads it with the password, and only with it.
  for (const QString& password : {QString("Kissa ja koira 9"), QString("kissa")}) {
    EXPECT_EQ(RunProgram("7z", {"t", "-p" + password, archive}).code == 0, password.startsWith('K'))
        << S(password);
  }

  try {
    practice->PrepareRestore(archive);
    ADD_FAILURE();
  } catch (const EBackupPasswordError& e) {
    EXPECT_TRUE(e.Missing());
  }
  try {
    practice->PrepareRestore(archive, "kissa ja koira 9");
    ADD_FAILURE();
  } catch (const EBackupPasswordError& e) {
    EXPECT_FALSE(e.Missing());
    EXPECT_EQ(S(e.Message()), "Varmuuskopion salasana on väärä. Tietoja ei muutettu.");
  }
  EXPECT_EQ(ReadFile(passphrase), "uusi-avain\n");

  auto restore = practice->PrepareRestore(archive, "Kissa ja koira 9");
  EXPECT_TRUE(restore->Contents().encrypted);
  EXPECT_TRUE(restore->Contents().hasPassphrase);
  const QStringList kept = practice->Restore(*restore);
  EXPECT_EQ(kept.size(), 3);
  EXPECT_EQ(Clients(database), "Salainen");
  EXPECT_EQ(ReadFile(passphrase), "vanha-avain\n");
  EXPECT_EQ(FileMode(passphrase), 0600);
}

/// A new machine: no data folder and no database yet. The archive's
/// practice is put in place and opened.
TEST_F(PracticeFiles, RestoreOnANewMachine) {
  const QString archive = m_folder.Path("kopio.zip");
  {
    auto practice = Open(Options());
    RawExec(practice->DatabaseFile(), {"insert into Client (LastName) values ('Muuttaja')"});
    practice->CreateBackup(archive);
  }
  TPracticeOptions options = Options();
  options.dataFolder = m_folder.Path("uusi/Library/Kuvo");
  TPractice practice(options);
  ASSERT_TRUE(practice.OpenSettings());
  auto restore = practice.PrepareRestore(archive);
  EXPECT_TRUE(practice.Restore(*restore).isEmpty());
  EXPECT_TRUE(practice.IsOpen());
  EXPECT_EQ(Clients(practice.DatabaseFile()), "Muuttaja");
  EXPECT_EQ(FileMode(options.dataFolder), 0700);
}

}  // namespace
