#pragma once

#include "foundation/DateTime.h"

#include <QString>
#include <QStringList>

#include <functional>

class TKuvoDatabase;

// The entry name of a file in the backup archive: its path with everything
// up to and including the first "/" removed, so that unpacking into the
// root folder puts the file back in its place.
QString BackupEntryName(const QString& path);

// "Kuvo Backup yyyymmdd.zip" for the given day.
QString DefaultBackupName(TDateTime today);

// The chosen archive name with ".zip" added when it has no extension.
QString WithZipExtension(const QString& fileName);

// The front page's reminder of the last backup.
struct TBackupReminder {
  QString text;
  bool overdue = false;  // shown in red
};
// The reminder for the given dates: the last backup's date, or the
// no-backup text; overdue when the date it rests on (the last backup, else
// the creation of the database) is earlier than today minus 7 days.
TBackupReminder BackupReminder(TDateTime lastBackup, TDateTime creationDate, TDateTime today);

// Checks a written archive against its source files (in entry order):
// exactly those entries, each with its source's size and CRC-32, and the
// compressed data decompressing to that checksum (with the password for an
// encrypted archive). Raises EKuvoError naming the problem.
void VerifyBackupArchive(const QString& archivePath, const QStringList& sourceFiles,
                         const QString& password = QString());

using TBackupProgress = std::function<void(int percent)>;

struct TBackupOptions {
  // Not empty: every entry is encrypted with AES-256 (the WinZip AES format
  // that 7-Zip and other tools read), and the passphrase file of the
  // protected settings goes in as a third entry, so that a practice
  // restored on another machine can read its mail password again.
  QString password;
  // The passphrase file; archived only with a password and when it exists.
  QString passphraseFile;
  // The overall percentage of the compression (0..100, whole numbers,
  // rising).
  TBackupProgress progress;
};

// Writes the backup archive: the database and the settings file as Deflate
// entries named by their paths (BackupEntryName).
//
// The database entry is a consistent snapshot taken through the engine's
// online backup into the program's private temporary folder, so it holds
// every committed change (also those still in a write-ahead log) while
// other programs go on using the file; the snapshot records this backup as
// its last one. The archive is written under a temporary name beside the
// target, read back and compared entry by entry (size and CRC-32), and only
// then renamed over an earlier file of the chosen name; it is readable only
// by the user. A failure raises EKuvoError with a message that names the
// problem and leaves an earlier archive of the name as it was. Temporary
// files of a killed earlier backup are removed first.
//
// Only after the archive is in place is the last backup date of the
// database set (to KuvoClock::Now()).
void CreateBackupArchive(TKuvoDatabase& database, const QString& settingsFile,
                         const QString& archivePath, const TBackupOptions& options);
void CreateBackupArchive(TKuvoDatabase& database, const QString& settingsFile,
                         const QString& archivePath, const TBackupProgress& progress = {});
