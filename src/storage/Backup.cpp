#include "storage/Backup.h"

#include "foundation/Clock.h"
#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/PrivateFolder.h"
#include "storage/KuvoDatabase.h"
#include "storage/SqliteErrors.h"
#include "storage/ZipSupport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <sqlite3.h>
#include <zip.h>

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Info-ZIP's default level: the usual balance of size and speed.
constexpr zip_uint32_t kDeflateLevel = 6;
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
  RunSqlite(to.get(), QStringLiteral("begin; delete from Status where Name='lastbackupdate'; "
                                     "insert into Status ('Name', 'Value') values "
                                     "('lastbackupdate', '") +
                          DateToDb(now) + QStringLiteral("'); commit;"));
}

struct TProgressState {
  const TBackupProgress* progress = nullptr;
  int lastPercent = -1;
};

void OnZipProgress(zip_t*, double fraction, void* data) {
  auto* state = static_cast<TProgressState*>(data);
  const int percent = std::clamp(static_cast<int>(std::floor(fraction * 100.0)), 0, 100);
  if (percent != state->lastPercent && state->progress && *state->progress) {
    state->lastPercent = percent;
    (*state->progress)(percent);
  }
}

void WriteArchive(const QString& archivePath, const std::vector<TSource>& sources,
                  const TBackupOptions& options, time_t modified) {
  int errorCode = 0;
  zip_t* archive =
      zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode);
  if (!archive) {
    FailWith("rsbackupwritefailed",
             archivePath + QStringLiteral(": ") + ZipOpenErrorText(errorCode));
  }
  auto fail = [archive](const QString& detail) {
    zip_discard(archive);
    FailWith("rsbackupwritefailed", detail);
  };
  const QByteArray password = options.password.toUtf8();
  for (const TSource& source : sources) {
    zip_source_t* data = zip_source_file(archive, QFile::encodeName(source.path).constData(), 0, 0);
    if (!data) {
      fail(source.path + QStringLiteral(": ") + ZipErrorText(archive));
    }
    const zip_int64_t added =
        zip_file_add(archive, source.entryName.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
    if (added < 0) {
      zip_source_free(data);
      fail(ZipErrorText(archive));
    }
    const auto index = static_cast<zip_uint64_t>(added);
    if (zip_set_file_compression(archive, index, ZIP_CM_DEFLATE, kDeflateLevel) < 0 ||
        zip_file_set_mtime(archive, index, modified, 0) < 0 ||
        (!password.isEmpty() &&
         zip_file_set_encryption(archive, index, ZIP_EM_AES_256, password.constData()) < 0)) {
      fail(ZipErrorText(archive));
    }
  }
  TProgressState state{&options.progress};
  zip_register_progress_callback_with_state(archive, 0.01, OnZipProgress, nullptr, &state);
  // The writer makes its own temporary file before renaming it to the name
  // given: both are private.
  TPrivateFileMask privateFiles;
  if (zip_close(archive) < 0) {
    fail(ZipErrorText(archive));
  }
  if (options.progress && state.lastPercent < 100) {
    options.progress(100);
  }
}

// Reads the archive back: exactly the expected entries, each with the size
// and CRC-32 of its source, the data decompressing to that checksum.
void VerifyArchive(const QString& archivePath, const std::vector<TSource>& sources,
                   const QString& password) {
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
  VerifyArchive(archivePath, sources, password);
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
  if (!options.password.isEmpty() && !zip_encryption_method_supported(ZIP_EM_AES_256, 1)) {
    FailWith("rsbackupwritefailed", QStringLiteral("AES-256 encryption is not available"));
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
  for (TSource& source : sources) {
    source.checksum = FileChecksum(source.path, "rsbackupwritefailed");
  }
  const auto modified = static_cast<time_t>(QDateTime::currentSecsSinceEpoch());
  WriteArchive(partial, sources, options, modified);
  VerifyArchive(partial, sources, options.password);
  ReplaceFile(partial, target.absoluteFilePath());
  database.SetLastBackupDate(now);
}
