#include "foundation/KuvoError.h"
#include "storage/Backup.h"
#include "storage/DatabaseStartup.h"
#include "tests/support/DatabaseFixtures.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

TEST(Backup, Names) {
  EXPECT_EQ(S(BackupEntryName("/home/anna/Library/Kuvo/kuvo.db")),
            "home/anna/Library/Kuvo/kuvo.db");
  EXPECT_EQ(S(BackupEntryName("kuvo.db")), "kuvo.db");
  EXPECT_EQ(S(BackupEntryName("data/kuvo.db")), "kuvo.db");
  EXPECT_EQ(S(DefaultBackupName(TDateTime::FromDate(2026, 3, 5))), "Kuvo Backup 20260305.zip");
  EXPECT_EQ(S(WithZipExtension("/tmp/varmuuskopio")), "/tmp/varmuuskopio.zip");
  EXPECT_EQ(S(WithZipExtension("/tmp/kopio.zip")), "/tmp/kopio.zip");
  EXPECT_EQ(S(WithZipExtension("/tmp/kopio.ZIP")), "/tmp/kopio.ZIP");
  EXPECT_EQ(S(WithZipExtension("")), "");
}

struct ReminderCase {
  const char* lastBackup;  // "" = none
  const char* created;
  bool overdue;
};

class BackupReminderTable : public testing::TestWithParam<ReminderCase> {};

/// Today is 14.12.2026: a backup or, without one, the creation of the
/// database more than seven days back turns the reminder red.
TEST_P(BackupReminderTable, Colour) {
  const ReminderCase& c = GetParam();
  const TBackupReminder reminder = BackupReminder(DbToDate(c.lastBackup), DbToDate(c.created),
                                                  TDateTime::FromDate(2026, 12, 14));
  EXPECT_EQ(reminder.overdue, c.overdue) << c.lastBackup << " / " << c.created;
  if (*c.lastBackup) {
    EXPECT_TRUE(reminder.text.startsWith("Viimeisin varmuuskopio luotu "));
  } else {
    EXPECT_TRUE(reminder.text.startsWith("Tietokannasta ei ole vielä luotu"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackupReminderTable,
    testing::Values(ReminderCase{"", "2026-12-14 08:00:00", false},
                    ReminderCase{"", "2026-12-07 00:00:00", false},
                    ReminderCase{"", "2026-12-06 23:59:59", true},
                    ReminderCase{"2026-12-07 23:30:00", "2020-01-01 00:00:00", false},
                    ReminderCase{"2026-12-07 00:00:00", "2020-01-01 00:00:00", false},
                    ReminderCase{"2026-12-06 23:59:00", "2020-01-01 00:00:00", true},
                    ReminderCase{"2026-12-14 10:00:00", "2020-01-01 00:00:00", false}));

TEST(Backup, ReminderText) {
  EXPECT_EQ(S(BackupReminder(TDateTime::FromDateTime(2026, 12, 7, 9, 0, 0), TDateTime(),
                             TDateTime::FromDate(2026, 12, 14))
                  .text),
            "Viimeisin varmuuskopio luotu 7.12.2026");
}

class BackupArchive : public testing::Test {
protected:
  void SetUp() override {
    dbPath = folder.Path("data/kuvo.db");
    settingsPath = folder.Path("data/settings.xml");
    QDir().mkpath(folder.Path("data"));
    TScriptedInteraction ui;
    TOpenAtStartResult start = OpenAtStart(dbPath);
    ASSERT_TRUE(start.canContinue);
    database = std::move(start.database);
    // Some bulk so that the progress has steps to report.
    QStringList inserts;
    for (int i = 0; i < 300; ++i) {
      inserts << QStringLiteral(
                     "insert into Attachment (ClientID, FileName, Description, Data) "
                     "values (1, 'a%1.txt', '', '%2')")
                     .arg(i)
                     .arg(QString(20000, QChar(u'A' + i % 26)) + QString::number(i * 7919));
    }
    RawExec(dbPath, inserts);
    WriteFile(settingsPath,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<configuration Language=\"fi\"/>\n");
  }

  TTempFolder folder;
  QString dbPath;
  QString settingsPath;
  std::unique_ptr<TKuvoDatabase> database;
};

/// The archive holds exactly the database and the settings file under their
/// paths without the leading "/", with rising progress up to 100 %, and the
/// last backup date is set only then. Other programs go on writing while it
/// is compressed; the archive holds the database as it was when the backup
/// began, recording that moment as its last backup.
TEST_F(BackupArchive, WritesVerifiedArchive) {
  TClockGuard clock(TDateTime::FromDateTime(2026, 12, 14, 16, 45, 0));
  const QString archive = folder.Path("Kuvo Backup 20261214.zip");
  std::vector<int> percents;
  int writeDuringBackup = -1;
  CreateBackupArchive(*database, settingsPath, archive, [&](int percent) {
    percents.push_back(percent);
    if (percents.size() == 1) {
      sqlite3* other = nullptr;
      sqlite3_open(dbPath.toUtf8().constData(), &other);
      writeDuringBackup = sqlite3_exec(other, "insert into Status (Name, Value) values ('x', 'y')",
                                       nullptr, nullptr, nullptr);
      sqlite3_close(other);
    }
  });
  EXPECT_EQ(writeDuringBackup, SQLITE_OK);
  ASSERT_FALSE(percents.empty());
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_EQ(percents.back(), 100);
  EXPECT_GT(percents.size(), 2u);

  QProcess unzip;
  unzip.start("unzip", {"-Z1", archive});
  ASSERT_TRUE(unzip.waitForFinished());
  EXPECT_EQ(QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
            (QStringList{BackupEntryName(dbPath), BackupEntryName(settingsPath)}));

  QProcess extract;
  const QString out = folder.Path("restored");
  extract.start("unzip", {"-q", archive, "-d", out});
  ASSERT_TRUE(extract.waitForFinished());
  EXPECT_EQ(extract.exitCode(), 0);
  EXPECT_EQ(ReadFile(out + "/" + BackupEntryName(settingsPath)), ReadFile(settingsPath));
  const QString archived = out + "/" + BackupEntryName(dbPath);
  EXPECT_EQ(RawValue(archived, "select count(*) from Attachment"), "300");
  EXPECT_EQ(RawValue(archived, "select count(*) from Status where Name = 'x'"), "0");
  EXPECT_EQ(RawValue(dbPath, "select count(*) from Status where Name = 'x'"), "1");
  EXPECT_EQ(RawValue(archived, "select Value from Status where Name = 'lastbackupdate'"),
            "2026-12-14 16:45:00");
  EXPECT_EQ(FileMode(archive), 0600);

  EXPECT_EQ(database->LastBackupDate(), TDateTime::FromDateTime(2026, 12, 14, 16, 45, 0));
  // The connection reopens for the next statement.
  EXPECT_TRUE(database->Query("select count(*) from Client"));
}

/// A target that cannot be written or a missing source: an error naming it,
/// no archive left behind, the last backup date unchanged.
TEST_F(BackupArchive, FailuresLeaveDateAlone) {
  try {
    CreateBackupArchive(*database, settingsPath, folder.Path("no/such/folder/k.zip"));
    FAIL();
  } catch (const EKuvoError& e) {
    EXPECT_TRUE(e.Message().startsWith("Varmuuskopion kirjoittaminen epäonnistui ("))
        << S(e.Message());
  }
  const QString archive = folder.Path("k.zip");
  EXPECT_THROW(CreateBackupArchive(*database, folder.Path("data/missing.xml"), archive),
               EKuvoError);
  EXPECT_FALSE(QFile::exists(archive));
  EXPECT_FALSE(IsDateSet(database->LastBackupDate()));
}

/// A failed backup leaves an older archive of the chosen name as it was,
/// and the archive may never replace the database or the settings file.
TEST_F(BackupArchive, FailureKeepsEarlierArchiveAndSources) {
  const QString archive = folder.Path("Kuvo Backup 20261213.zip");
  WriteFile(archive, "earlier backup");
  EXPECT_THROW(CreateBackupArchive(*database, folder.Path("data/missing.xml"), archive),
               EKuvoError);
  EXPECT_EQ(ReadFile(archive), QByteArray("earlier backup"));

  const QByteArray settings = ReadFile(settingsPath);
  for (const QString& target : {dbPath, settingsPath}) {
    try {
      CreateBackupArchive(*database, settingsPath, target);
      FAIL() << S(target);
    } catch (const EKuvoError& e) {
      EXPECT_EQ(S(e.Message()),
                S("Varmuuskopiota ei voi tallentaa varmuuskopioitavan tiedoston päälle (" + target +
                  ")."));
    }
  }
  EXPECT_EQ(ReadFile(settingsPath), settings);
  EXPECT_EQ(RawValue(dbPath, "select count(*) from Attachment"), "300");
  EXPECT_FALSE(IsDateSet(database->LastBackupDate()));
}

/// Reading back accepts a sound archive (here one made by Info-ZIP) and
/// catches damaged data and a source that differs from its entry.
TEST(BackupVerify, CatchesDamage) {
  TTempFolder folder;
  const QString first = folder.Path("a.txt");
  const QString second = folder.Path("b.xml");
  QByteArray text;
  for (int i = 0; i < 20000; ++i) {
    text += QByteArray::number(i * 7919 % 10007) + ' ';
  }
  WriteFile(first, text);
  WriteFile(second, "<configuration Language=\"fi\"/>");
  const QString archive = folder.Path("k.zip");
  QProcess zip;
  zip.start("zip", {"-q", archive, first, second});
  ASSERT_TRUE(zip.waitForFinished());
  ASSERT_EQ(zip.exitCode(), 0);
  VerifyBackupArchive(archive, {first, second});
  EXPECT_THROW(VerifyBackupArchive(archive, {second, first}), EKuvoError);

  QByteArray bytes = ReadFile(archive);
  bytes[200] = static_cast<char>(bytes[200] ^ 0x5a);
  WriteFile(folder.Path("damaged.zip"), bytes);
  try {
    VerifyBackupArchive(folder.Path("damaged.zip"), {first, second});
    FAIL();
  } catch (const EKuvoError& e) {
    EXPECT_TRUE(e.Message().startsWith("Varmuuskopion tarkistus epäonnistui (")) << S(e.Message());
  }
  WriteFile(second, "<configuration Language=\"en\"/>");
  EXPECT_THROW(VerifyBackupArchive(archive, {first, second}), EKuvoError);
}

}  // namespace
