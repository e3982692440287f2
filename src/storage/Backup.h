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

// Writes the backup archive: the database file and the settings file as two
// Deflate entries, reporting the overall percentage (0..100, whole numbers,
// rising) as the work goes on. The archive is then read back and every
// entry's size and checksum compared with its source; any failure raises
// EKuvoError with a message that names the problem, and the partial
// archive is removed.
//
// The database connection is closed first, and a read lock is held on the
// file while it is archived, so no other program can change it meanwhile.
// Only after the archive has been verified is the last backup date set (to
// KuvoClock::Now()).
// Checks a written archive against its source files (in entry order):
// exactly those entries, each with its source's size and CRC-32, and the
// compressed data decompressing to that checksum. Raises EKuvoError naming
// the problem.
void VerifyBackupArchive(const QString& archivePath, const QStringList& sourceFiles);

using TBackupProgress = std::function<void(int percent)>;
void CreateBackupArchive(TKuvoDatabase& database, const QString& settingsFile,
                         const QString& archivePath, const TBackupProgress& progress = {});
