#pragma once

// The pieces of the archive writer and reader that the backup and the
// restore share: opening an archive for reading, reading one entry through
// its checksum, the size and checksum of a file, and the temporary files a
// killed run leaves behind.

#include <QString>

#include <zip.h>

#include <cerrno>
#include <functional>
#include <memory>

// Raises EKuvoError with the message filled with the detail.
[[noreturn]] void FailWith(const char* messageId, const QString& detail);

// "<path>: <the system's text for the error>".
QString PathError(const QString& path, int error = errno);

// libzip's text for the archive's last error.
QString ZipErrorText(zip_t* archive);
// libzip's text for an error code of zip_open.
QString ZipOpenErrorText(int errorCode);

struct TZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using TZipReader = std::unique_ptr<zip_t, TZipCloser>;

// The size and CRC-32 of some bytes, as the archive stores them.
struct TChecksum {
  qint64 size = 0;
  unsigned long crc = 0;
  bool operator==(const TChecksum&) const = default;
};

// Opens an archive for reading, checking its structure; a non-empty
// password is used for encrypted entries. Raises EKuvoError with the
// message messageId filled with the reason.
TZipReader OpenZipForReading(const QString& path, const QString& password, const char* messageId);

// Reads the file in chunks. Raises EKuvoError (messageId) when it cannot.
TChecksum FileChecksum(const QString& path, const char* messageId);

// The outcome of reading one entry.
enum TEntryReadResult {
  erOk,
  erWrongPassword,  // encrypted, and the password is missing or wrong
  erDamaged,        // unreadable data, or a size or checksum that differs
};
// Reads entry index through to its end and checks its data against the
// size and checksum the archive records (an AES entry of the kind that
// records no checksum is vouched for by its authentication code instead);
// every chunk is also handed to sink (which may be empty). detail receives
// the reason of a failure, read the size and checksum of what was read.
TEntryReadResult ReadZipEntry(zip_t* archive, zip_uint64_t index,
                              const std::function<bool(const char*, qint64)>& sink, QString& detail,
                              TChecksum* read = nullptr);
// Whether the archive records the entry's checksum (not an AES entry of
// the kind that leaves it out).
bool HasRecordedChecksum(const zip_stat_t& stat);

// A temporary file of this process beside its final place:
// "<folder>/.kuvo-tmp~<process ID>~<name>".
QString TemporaryFileFor(const QString& finalPath);
// Removes the files of the folder named prefix + "~<process ID>~..." whose
// process no longer runs: what a killed backup or restore left behind
// (also the writer's own temporary copies, which extend the name).
void RemoveStaleTemporaries(const QString& folder, const QString& prefix);
inline constexpr char kTemporaryPrefix[] = ".kuvo-tmp";
