#include "storage/Backup.h"

#include "foundation/Clock.h"
#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/PrivateFolder.h"
#include "storage/KuvoDatabase.h"
#include "storage/SqliteErrors.h"
#include "storage/ZipSupport.h"
#include "storage/ZipWriter.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <sqlite3.h>
#include <zip.h>

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// How long the snapshot waits for a writer that holds the file locked.
constexpr int kSnapshotWaitMs = TKuvoDatabase::kBusyTimeoutMs;
constexpr int kSnapshotRetryMs = 50;
constexpr char kSnapshotPrefix[] = "backup";

struct TSource {
  QString path;       // the file that is archived
  QString entryName;  // the name it has in the archive
  TChecksum checksum;
};

// An engine connection closed when it goes.
struct TSqliteCloser {
  void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
};
using TSqlitePtr = std::unique_ptr<sqlite3, TSqliteCloser>;

TSqlitePtr OpenSqlite(const QString& path, int flags) {
  sqlite3* connection = nullptr;
  const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &connection, flags, nullptr);
  TSqlitePtr result(connection);
  if (rc != SQLITE_OK) {
    FailWith("rsbackupwritefailed", path + QStringLiteral(": ") + SqliteErrorText(rc, connection));
  }
  return result;
}

void RunSqlite(sqlite3* connection, const QString& sql) {
  const int rc = sqlite3_exec(connection, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    FailWith("rsbackupwritefailed", SqliteErrorText(rc, connection));
  }
}

// Copies the database through the engine's online backup: a consistent
// state of every committed change, whatever journal mode the file is in and
// whoever else has it open. The copy is a plain rollback-journal file that
// records the moment as its last backup.
void SnapshotDatabase(const QString& source, const QString& target, TDateTime now) {
  CreatePrivateFile(target);
  TSqlitePtr from = OpenSqlite(source, SQLITE_OPEN_READWRITE);
  sqlite3_busy_timeout(from.get(), kSnapshotWaitMs);
  TSqlitePtr to = OpenSqlite(target, SQLITE_OPEN_READWRITE);
  // The copy is a scratch file until it is archived: no journal, no waits
  // for the disk.
  RunSqlite(to.get(), QStringLiteral("pragma journal_mode = off; pragma synchronous = off"));
  sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
  if (!backup) {
    FailWith("rsbackupwritefailed", SqliteErrorText(sqlite3_errcode(to.get()), to.get()));
  }
  int rc = SQLITE_OK;
  int waited = 0;
  for (;;) {
    rc = sqlite3_backup_step(backup, -1);
    if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < kSnapshotWaitMs) {
      sqlite3_sleep(kSnapshotRetryMs);
      waited += kSnapshotRetryMs;
      continue;
    }
    if (rc != SQLITE_OK) {
      break;
    }
  }
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) {
    FailWith("rsbackupwritefailed",
             source + QStringLiteral(": ") + SqliteErrorText(rc, from.get()));
  }
  RunSqlite(to.get(), QStringLiteral("pragma journal_mode = delete"));
  RunSqlite(to.get(), QStringLiteral("begin; delete from Status where Name='lastbackupdate'"));
  sqlite3_stmt* insert = nullptr;
  int written = sqlite3_prepare_v2(
      to.get(), "insert into Status (Name, Value) values ('lastbackupdate', ?)", -1, &insert,
      nullptr);
  const QByteArray date = DateToDb(now).toUtf8();
  if (written == SQLITE_OK) {
    written = sqlite3_bind_text(insert, 1, date.constData(), static_cast<int>(date.size()),
                           SQLITE_TRANSIENT);
  }
  if (written == SQLITE_OK) {
    written = sqlite3_step(insert) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(to.get());
  }
  sqlite3_finalize(insert);
  if (written != SQLITE_OK) {
    FailWith("rsbackupwritefailed", SqliteErrorText(written, to.get()));
  }
  RunSqlite(to.get(), QStringLiteral("commit"));
}

// Writes the sources as the archive's entries, telling the overall
// percentage as the data goes in; the checksum of each source is what was
// read of it.
void WriteArchive(const QString& archivePath, std::vector<TSource>& sources,
                  const TBackupOptions& options, std::time_t modified) {
  qint64 total = 0;
  for (const TSource& source : sources) {
    total += QFileInfo(source.path).size();
  }
  qint64 before = 0;
  int lastPercent = -1;
  const auto report = [&](qint64 done) {
    const int percent =
        total > 0 ? static_cast<int>(std::min<qint64>(100, (before + done) * 100 / total)) : 100;
    if (percent != lastPercent && options.progress) {
      lastPercent = percent;
      options.progress(percent);
    }
  };
  // The writer's file is private from its first byte.
  TPrivateFileMask privateFiles;
  TZipWriter writer(archivePath, options.password);
  for (TSource& source : sources) {
    const TZipWriter::TWritten written =
        writer.AddFile(source.path, source.entryName, modified, report);
    source.checksum = {written.size, written.crc};
    before += written.size;
  }
  writer.Close();
  writer.VerifyWritten();
  if (options.progress && lastPercent < 100) {
    options.progress(100);
  }
}

// Reads the archive back as any unzip would: exactly the expected entries,
// each with the size and CRC-32 of its source, and (with readData) the data
// decompressing to that checksum.
void VerifyArchive(const QString& archivePath, const std::vector<TSource>& sources,
                   const QString& password, bool readData) {
  const char* failure = "rsbackupverifyfailed";
  TZipReader archive = OpenZipForReading(archivePath, password, failure);
  if (zip_get_num_entries(archive.get(), 0) != static_cast<zip_int64_t>(sources.size())) {
    FailWith(failure, QStringLiteral("unexpected number of entries"));
  }
  for (zip_uint64_t i = 0; i < sources.size(); ++i) {
    const TSource& source = sources[i];
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), i, 0, &stat) != 0 ||
        QString::fromUtf8(stat.name) != source.entryName) {
      FailWith(failure, source.entryName + QStringLiteral(": entry missing"));
    }
    if (static_cast<qint64>(stat.size) != source.checksum.size ||
        (HasRecordedChecksum(stat) && stat.crc != source.checksum.crc)) {
      FailWith(failure, source.entryName + QStringLiteral(": size or checksum differs"));
    }
    if (!readData) {
      continue;
    }
    QString detail;
    TChecksum read;
    if (ReadZipEntry(archive.get(), i, {}, detail, &read) != erOk) {
      FailWith(failure, source.entryName + QStringLiteral(": ") + detail);
    }
    if (read != source.checksum) {
      FailWith(failure, source.entryName + QStringLiteral(": size or checksum differs"));
    }
  }
}

// Renames over an existing file in one step, so that the name always
// holds either the earlier archive or the new one.
void ReplaceFile(const QString& from, const QString& to) {
  if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
    FailWith("rsbackupwritefailed",
             to + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
  }
}

}  // namespace

void VerifyBackupArchive(const QString& archivePath, const QStringList& sourceFiles,
                         const QString& password) {
  std::vector<TSource> sources;
  for (const QString& path : sourceFiles) {
    sources.push_back({path, BackupEntryName(path), FileChecksum(path, "rsbackupverifyfailed")});
  }
  VerifyArchive(archivePath, sources, password, true);
}

QString BackupEntryName(const QString& path) {
  const qsizetype slash = path.indexOf(QLatin1Char('/'));
  return slash < 0 ? path : path.mid(slash + 1);
}

QString DefaultBackupName(TDateTime today) {
  return QStringLiteral("Kuvo Backup ") + today.ToQDate().toString(QStringLiteral("yyyyMMdd")) +
         QStringLiteral(".zip");
}

QString WithZipExtension(const QString& fileName) {
  if (fileName.isEmpty() || !QFileInfo(fileName).suffix().isEmpty()) {
    return fileName;
  }
  return fileName + QStringLiteral(".zip");
}

TBackupReminder BackupReminder(TDateTime lastBackup, TDateTime creationDate, TDateTime today) {
  const TDateTime limit = today.DateOnly().AddDays(-7);
  if (IsDateSet(lastBackup)) {
    return {Fmt(Msg("rslastbackup"), {DateToText(lastBackup)}), lastBackup < limit};
  }
  return {Msg("rsnobackup"), creationDate < limit};
}

void CreateBackupArchive(TKuvoDatabase& database, const QString& settingsFile,
                         const QString& archivePath, const TBackupProgress& progress) {
  TBackupOptions options;
  options.progress = progress;
  CreateBackupArchive(database, settingsFile, archivePath, options);
}

void CreateBackupArchive(TKuvoDatabase& database, const QString& settingsFile,
                         const QString& archivePath, const TBackupOptions& options) {
  const QString databaseFile = database.FileName();
  // Writing the archive replaces the chosen file: never let that be the
  // database or the settings file themselves.
  const QFileInfo target(archivePath);
  for (const QString& source : {databaseFile, settingsFile}) {
    if (target.exists() && QFileInfo(source).exists() &&
        target.canonicalFilePath() == QFileInfo(source).canonicalFilePath()) {
      FailWith("rsbackuptargetissource", source);
    }
  }
  const QString privateFolder = PrivateTempFolder();
  RemoveStaleTemporaries(privateFolder, QLatin1String(kSnapshotPrefix));
  RemoveStaleTemporaries(target.absolutePath(), QLatin1String(kTemporaryPrefix));

  const TDateTime now = KuvoClock::Now();
  const QString snapshot = privateFolder + QLatin1String(kSnapshotPrefix) + QLatin1Char('~') +
                           QString::number(getpid()) + QStringLiteral("~") +
                           QFileInfo(databaseFile).fileName();
  const QString partial = TemporaryFileFor(target.absoluteFilePath());
  const auto cleanUp = qScopeGuard([&] {
    QFile::remove(snapshot);
    QFile::remove(snapshot + QStringLiteral("-journal"));
    QFile::remove(partial);
  });

  SnapshotDatabase(databaseFile, snapshot, now);
  std::vector<TSource> sources{{snapshot, BackupEntryName(databaseFile), {}},
                               {settingsFile, BackupEntryName(settingsFile), {}}};
  if (!options.password.isEmpty() && !options.passphraseFile.isEmpty() &&
      QFileInfo::exists(options.passphraseFile)) {
    sources.push_back({options.passphraseFile, BackupEntryName(options.passphraseFile), {}});
  }
  const auto modified = static_cast<std::time_t>(QDateTime::currentSecsSinceEpoch());
  // The writer has read its data back already, on every core.
  WriteArchive(partial, sources, options, modified);
  VerifyArchive(partial, sources, options.password, false);
  ReplaceFile(partial, target.absoluteFilePath());
  database.SetLastBackupDate(now);
}
