#include "storage/Backup.h"

#include "foundation/Clock.h"
#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "storage/KuvoDatabase.h"
#include "storage/SqliteErrors.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <zip.h>
#include <zlib.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Info-ZIP's default level: the usual balance of size and speed.
constexpr zip_uint32_t kDeflateLevel = 6;
constexpr qint64 kReadChunk = 1 << 20;

[[noreturn]] void Fail(const char* messageId, const QString& detail) {
  throw EKuvoError(Fmt(Msg(messageId), {detail}));
}

QString ZipErrorText(zip_t* archive) {
  return QString::fromLocal8Bit(zip_strerror(archive));
}

// Holds a shared lock on the database file: other programs can read it but
// not commit a change until the lock is released.
class TDatabaseReadLock {
public:
  explicit TDatabaseReadLock(const QString& path) {
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK) {
      Fail("rsbackupwritefailed", SqliteErrorText(sqlite3_errcode(m_db), m_db));
    }
    sqlite3_busy_timeout(m_db, TKuvoDatabase::kBusyTimeoutMs);
    Run("begin");
    Run("select count(*) from sqlite_master");
  }
  ~TDatabaseReadLock() {
    sqlite3_exec(m_db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
  }
  TDatabaseReadLock(const TDatabaseReadLock&) = delete;
  TDatabaseReadLock& operator=(const TDatabaseReadLock&) = delete;

private:
  void Run(const char* sql) {
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      Fail("rsbackupwritefailed", SqliteErrorText(rc, m_db));
    }
  }
  sqlite3* m_db = nullptr;
};

struct TSource {
  QString path;
  QString entryName;
  qint64 size = 0;
  uLong crc = 0;
};

// The size and CRC-32 of a file, read in chunks.
void Measure(TSource& source) {
  QFile file(source.path);
  if (!file.open(QIODevice::ReadOnly)) {
    Fail("rsbackupwritefailed", source.path + QStringLiteral(": ") + file.errorString());
  }
  uLong crc = crc32(0L, Z_NULL, 0);
  qint64 total = 0;
  QByteArray chunk;
  while (!(chunk = file.read(kReadChunk)).isEmpty()) {
    crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.constData()),
                static_cast<uInt>(chunk.size()));
    total += chunk.size();
  }
  if (file.error() != QFileDevice::NoError) {
    Fail("rsbackupwritefailed", source.path + QStringLiteral(": ") + file.errorString());
  }
  source.size = total;
  source.crc = crc;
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
                  const TBackupProgress& progress) {
  int errorCode = 0;
  zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE,
                            &errorCode);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, errorCode);
    const QString text = archivePath + QStringLiteral(": ") +
                         QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    Fail("rsbackupwritefailed", text);
  }
  for (const TSource& source : sources) {
    zip_source_t* data = zip_source_file(archive, QFile::encodeName(source.path).constData(), 0, 0);
    if (!data) {
      const QString text = ZipErrorText(archive);
      zip_discard(archive);
      Fail("rsbackupwritefailed", source.path + QStringLiteral(": ") + text);
    }
    const zip_int64_t index =
        zip_file_add(archive, source.entryName.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                              ZIP_CM_DEFLATE, kDeflateLevel) < 0) {
      if (index < 0) {
        zip_source_free(data);
      }
      const QString text = ZipErrorText(archive);
      zip_discard(archive);
      Fail("rsbackupwritefailed", text);
    }
  }
  TProgressState state{&progress};
  zip_register_progress_callback_with_state(archive, 0.01, OnZipProgress, nullptr, &state);
  if (zip_close(archive) < 0) {
    const QString text = ZipErrorText(archive);
    zip_discard(archive);
    Fail("rsbackupwritefailed", text);
  }
  if (progress && state.lastPercent < 100) {
    progress(100);
  }
}

// Reads the archive back: exactly the expected entries, each with the size
// and CRC-32 of its source, the data decompressing to that checksum.
void VerifyArchive(const QString& archivePath, const std::vector<TSource>& sources) {
  int errorCode = 0;
  zip_t* archive =
      zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &errorCode);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, errorCode);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    Fail("rsbackupverifyfailed", text);
  }
  std::unique_ptr<zip_t, decltype(&zip_discard)> guard(archive, zip_discard);
  if (zip_get_num_entries(archive, 0) != static_cast<zip_int64_t>(sources.size())) {
    Fail("rsbackupverifyfailed", QStringLiteral("unexpected number of entries"));
  }
  std::vector<char> buffer(kReadChunk);
  for (zip_uint64_t i = 0; i < sources.size(); ++i) {
    const TSource& source = sources[i];
    zip_stat_t stat;
    if (zip_stat_index(archive, i, 0, &stat) != 0 ||
        QString::fromUtf8(stat.name) != source.entryName) {
      Fail("rsbackupverifyfailed", source.entryName + QStringLiteral(": entry missing"));
    }
    if (static_cast<qint64>(stat.size) != source.size || stat.crc != source.crc) {
      Fail("rsbackupverifyfailed", source.entryName + QStringLiteral(": size or checksum differs"));
    }
    zip_file_t* file = zip_fopen_index(archive, i, 0);
    if (!file) {
      Fail("rsbackupverifyfailed", source.entryName + QStringLiteral(": ") + ZipErrorText(archive));
    }
    uLong crc = crc32(0L, Z_NULL, 0);
    qint64 total = 0;
    zip_int64_t read = 0;
    while ((read = zip_fread(file, buffer.data(), buffer.size())) > 0) {
      crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(read));
      total += read;
    }
    const QString readError = read < 0 ? QString::fromLocal8Bit(zip_file_strerror(file)) : QString();
    zip_fclose(file);
    if (read < 0) {
      Fail("rsbackupverifyfailed", source.entryName + QStringLiteral(": ") + readError);
    }
    if (total != source.size || crc != source.crc) {
      Fail("rsbackupverifyfailed", source.entryName + QStringLiteral(": size or checksum differs"));
    }
  }
}

}  // namespace

void VerifyBackupArchive(const QString& archivePath, const QStringList& sourceFiles) {
  std::vector<TSource> sources;
  for (const QString& path : sourceFiles) {
    sources.push_back({path, BackupEntryName(path)});
    Measure(sources.back());
  }
  VerifyArchive(archivePath, sources);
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
  std::vector<TSource> sources{{database.FileName(), BackupEntryName(database.FileName())},
                               {settingsFile, BackupEntryName(settingsFile)}};
  // Writing the archive replaces the chosen file: never let that be the
  // database or the settings file themselves.
  const QFileInfo target(archivePath);
  for (const TSource& source : sources) {
    if (target.exists() && QFileInfo(source.path).exists() &&
        target.canonicalFilePath() == QFileInfo(source.path).canonicalFilePath()) {
      Fail("rsbackuptargetissource", source.path);
    }
  }
  database.Close();
  // The writer puts the archive in place only when it is complete, so a
  // failure before that leaves an earlier file of the chosen name (an older
  // backup the user agreed to replace) as it was.
  bool written = false;
  try {
    TDatabaseReadLock lock(database.FileName());
    for (TSource& source : sources) {
      Measure(source);
    }
    WriteArchive(archivePath, sources, progress);
    written = true;
    VerifyArchive(archivePath, sources);
  } catch (...) {
    if (written) {
      QFile::remove(archivePath);
    }
    throw;
  }
  database.SetLastBackupDate(KuvoClock::Now());
}
