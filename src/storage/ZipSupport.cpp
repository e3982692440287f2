/*
 * Holds the archive helpers that backup and restore share. Reading goes through libzip:
 * OpenZipForReading returns an owning handle. ReadZipEntry streams one entry through zlib's CRC-32
 * into an optional sink and checks the result against the size and checksum the entry records.
 * FileChecksum gives the same pair for a file on disk. Temporary files carry the process ID in
 * their name, which is how RemoveStaleTemporaries tells the leftovers of a dead run from those of
 * a live one.
 */
#include "storage/ZipSupport.h"

#include "foundation/KuvoError.h"
#include "foundation/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace {

constexpr qint64 kChunk = 1 << 20;

}  // namespace

QString PathError(const QString& path, int error) {
  return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

void FailWith(const char* messageId, const QString& detail) {
  throw EKuvoError(Fmt(Msg(messageId), {detail}));
}

QString ZipErrorText(zip_t* archive) {
  return QString::fromLocal8Bit(zip_strerror(archive));
}

QString ZipOpenErrorText(int errorCode) {
  zip_error_t error;
  // libzip gives text only for an error object, so the bare code from zip_open is wrapped in one,
  // which is released once the text is copied.
  zip_error_init_with_code(&error, errorCode);
  const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
  zip_error_fini(&error);
  return text;
}

TZipReader OpenZipForReading(const QString& path, const QString& password, const char* messageId) {
  int errorCode = 0;
  zip_t* archive =
      zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &errorCode);
  if (!archive) {
    FailWith(messageId, path + QStringLiteral(": ") + ZipOpenErrorText(errorCode));
  }
  // The handle owns the archive before the password is set, so a failure there discards the
  // archive.
  TZipReader reader(archive);
  if (!password.isEmpty() &&
      zip_set_default_password(archive, password.toUtf8().constData()) != 0) {
    FailWith(messageId, ZipErrorText(archive));
  }
  return reader;
}

TChecksum FileChecksum(const QString& path, const char* messageId) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    FailWith(messageId, path + QStringLiteral(": ") + file.errorString());
  }
  TChecksum sum;
  sum.crc = crc32(0L, Z_NULL, 0);
  QByteArray chunk;
  while (!(chunk = file.read(kChunk)).isEmpty()) {
    sum.crc = crc32(sum.crc, reinterpret_cast<const Bytef*>(chunk.constData()),
                    static_cast<uInt>(chunk.size()));
    sum.size += chunk.size();
  }
  // An empty read ends the loop both at end of file and on an error, so the error state tells the
  // two apart.
  if (file.error() != QFileDevice::NoError) {
    FailWith(messageId, path + QStringLiteral(": ") + file.errorString());
  }
  return sum;
}

bool HasRecordedChecksum(const zip_stat_t& stat) {
  const bool encrypted =
      (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
  // An encrypted entry with a CRC of 0 is taken as the AES kind that records none. An unencrypted
  // entry is always checked, since an empty file's CRC really is 0.
  return !encrypted || stat.crc != 0;
}

TEntryReadResult ReadZipEntry(zip_t* archive, zip_uint64_t index,
                              const std::function<bool(const char*, qint64)>& sink, QString& detail,
                              TChecksum* read) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, index, 0, &stat) != 0) {
    detail = ZipErrorText(archive);
    return erDamaged;
  }
  zip_file_t* file = zip_fopen_index(archive, index, 0);
  if (!file) {
    const int code = zip_error_code_zip(zip_get_error(archive));
    detail = ZipErrorText(archive);
    // Only the two password codes give erWrongPassword; any other open failure is erDamaged.
    return code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD ? erWrongPassword : erDamaged;
  }
  std::vector<char> buffer(kChunk);
  uLong crc = crc32(0L, Z_NULL, 0);
  qint64 total = 0;
  zip_int64_t chunk = 0;
  bool sinkFailed = false;
  while ((chunk = zip_fread(file, buffer.data(), buffer.size())) > 0) {
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(chunk));
    total += chunk;
    if (sink && !sink(buffer.data(), chunk)) {
      sinkFailed = true;
      break;
    }
  }
  // read is filled even when reading fails or the sink stops it, and then holds what was read up
  // to that point.
  if (read) {
    *read = {total, crc};
  }
  if (chunk < 0) {
    const int code = zip_error_code_zip(zip_file_get_error(file));
    detail = QString::fromLocal8Bit(zip_file_strerror(file));
    zip_fclose(file);
    return code == ZIP_ER_WRONGPASSWD ? erWrongPassword : erDamaged;
  }
  zip_fclose(file);
  // A sink that refuses a chunk ends the read as erDamaged without setting detail.
  if (sinkFailed) {
    return erDamaged;
  }
  if (static_cast<zip_uint64_t>(total) != stat.size ||
      (HasRecordedChecksum(stat) && crc != stat.crc)) {
    detail = QString::fromUtf8(stat.name) + QStringLiteral(": size or checksum differs");
    return erDamaged;
  }
  return erOk;
}

QString TemporaryFileFor(const QString& finalPath) {
  const QFileInfo info(finalPath);
  // For /data/backup.zip in process 4321 this gives /data/.kuvo-tmp~4321~backup.zip.
  return info.absolutePath() + QLatin1Char('/') + QLatin1String(kTemporaryPrefix) +
         QLatin1Char('~') + QString::number(getpid()) + QLatin1Char('~') + info.fileName();
}

void RemoveStaleTemporaries(const QString& folder, const QString& prefix) {
  const QDir dir(folder);
  const QStringList names =
      dir.entryList({prefix + QStringLiteral("~*")}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : names) {
    // The text between the first and second '~' is the process ID: 4321 in
    // .kuvo-tmp~4321~backup.zip.
    const QString pidText = name.section(QLatin1Char('~'), 1, 1);
    bool ok = false;
    const qint64 pid = pidText.toLongLong(&ok);
    if (!ok || pid <= 0) {
      continue;
    }
    // ESRCH: no such process. A process of another user answers EPERM and
    // is left alone, as is this one.
    if (pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      QFile::remove(dir.filePath(name));
    }
  }
}
