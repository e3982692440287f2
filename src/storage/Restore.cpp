/*
 * Restores a practice from a backup archive in two phases. The TBackupRestore constructor unpacks
 * the archive's entries into temporary files beside the targets, sets the Database attribute of
 * the unpacked settings to this installation's own, and checks the unpacked database on a
 * read-only SQLite connection; a failure removes those temporaries and raises. Apply later refuses
 * while another process has the database open, takes an exclusive lock through TExclusiveDatabase,
 * hard-links each existing target to a kept name, then renames each temporary over its target,
 * undoing in reverse order when a step fails. The destructor removes the temporaries unless Apply
 * finished.
 */
#include "storage/Restore.h"

#include "foundation/Messages.h"
#include "foundation/PrivateFolder.h"
#include "foundation/XmlConfig.h"
#include "storage/KuvoDatabase.h"
#include "storage/SqliteErrors.h"
#include "storage/ZipSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <future>
#include <vector>

EBackupPasswordError::~EBackupPasswordError() = default;

namespace {

// Message key of the general restore failure; most failures here pass it to FailWith with a
// detail, while a database in use and the password problems use their own messages.
constexpr char kFailed[] = "rsrestorefailed";
// Waits for locks as long as the program's own database connections do.
constexpr int kLockWaitMs = TKuvoDatabase::kBusyTimeoutMs;

// Paths in the platform's file-name encoding, for the SQLite and POSIX calls, which take bytes
// rather than QString.
QByteArray Native(const QString& path) {
  return QFile::encodeName(path);
}

// Closes through sqlite3_close_v2 so the handle is freed whenever the owning pointer goes out of
// scope, an exception included.
struct TSqliteCloser {
  void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
};
using TSqlitePtr = std::unique_ptr<sqlite3, TSqliteCloser>;

// Opens a raw SQLite connection with the given flags and the lock wait; raises with the engine's
// text when the open fails.
TSqlitePtr OpenSqlite(const QString& path, int flags) {
  sqlite3* connection = nullptr;
  const int rc = sqlite3_open_v2(Native(path).constData(), &connection, flags, nullptr);
  // Owned before rc is checked: SQLite can hand back a handle even when the open fails, and this
  // way it is still closed when FailWith raises.
  TSqlitePtr result(connection);
  if (rc != SQLITE_OK) {
    FailWith(kFailed, SqliteErrorText(rc, connection));
  }
  sqlite3_busy_timeout(connection, kLockWaitMs);
  return result;
}

// The first column of the first row, or "" without a row; an engine error
// raises unless it is tolerated (a table an old file does not have).
QString SqliteValue(sqlite3* connection, const char* sql, bool tolerateErrors = false) {
  sqlite3_stmt* statement = nullptr;
  // A failed prepare skips the step, its code is the one reported, and sqlite3_finalize below
  // accepts the null statement.
  int rc = sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr);
  QString value;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
      // A NULL value gives an empty string, the same as no row.
      value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(statement);
  if (rc != SQLITE_OK && !tolerateErrors) {
    FailWith(kFailed, SqliteErrorText(rc, connection));
  }
  return value;
}

// Writes all of the bytes, going on after interruptions; false with errno
// set when the disk refuses.
bool WriteAll(int fd, const char* data, qint64 size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
    if (written < 0 && errno == EINTR) {
      continue;
    }
    // Zero bytes written also counts as a refusal, so the loop cannot spin without progress.
    if (written <= 0) {
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

// Writes an entry to a new file readable only by the user. Each chunk is
// written while the next one is decompressed.
void ExtractEntry(zip_t* archive, zip_uint64_t index, const QString& target) {
  // O_EXCL below refuses an existing file, so any earlier file of this name is removed first; the
  // new file has mode 0600 from its creation, never a looser one in between.
  QFile::remove(target);
  const int fd = ::open(Native(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    FailWith(kFailed, PathError(target));
  }
  // At most one write is in flight: each callback first waits for the previous one, so chunks
  // reach the file in order while the next chunk is decompressed.
  std::future<int> writing;  // errno of the write, 0 when it went well
  int writeError = 0;
  // Waits for the pending write and keeps the first error seen; true while every write so far has
  // succeeded.
  const auto finishWriting = [&] {
    if (writing.valid()) {
      const int error = writing.get();
      writeError = writeError ? writeError : error;
    }
    return writeError == 0;
  };
  QString detail;
  const TEntryReadResult result = ReadZipEntry(
      archive, index,
      [&](const char* data, qint64 size) {
        // Returning false stops the reading once a write has failed.
        if (!finishWriting()) {
          return false;
        }
        // The chunk is copied into the task, so the write does not depend on the reader's buffer
        // after the callback returns.
        writing = std::async(std::launch::async, [fd, chunk = QByteArray(data, size)] {
          return WriteAll(fd, chunk.constData(), chunk.size()) ? 0 : errno;
        });
        return true;
      },
      detail);
  // The last chunk's write is still pending when reading ends.
  const bool written = finishWriting();
  // fsync runs only when reading and every write succeeded, so the file is on disk before it can
  // replace anything.
  const bool synced = result == erOk && written && ::fsync(fd) == 0;
  const int syncError = errno;
  ::close(fd);
  // The descriptor is already closed; the failures are then reported in this order: wrong password
  // (its own exception), the write's disk error, the reader's detail, the sync error.
  if (result == erWrongPassword) {
    throw EBackupPasswordError(Msg("rsrestorewrongpassword"), false);
  }
  if (!written) {
    FailWith(kFailed, PathError(target, writeError));
  }
  if (result != erOk) {
    FailWith(kFailed, detail);
  }
  if (!synced) {
    FailWith(kFailed, PathError(target, syncError));
  }
}

// True when a process other than this one has the file open (Linux: its
// descriptors in /proc). Processes of other users cannot be looked into;
// the database file is private to its user anyway.
bool OpenedByOtherProcess(const QString& path) {
  // A path that does not resolve, such as a missing file, gives an empty canonical path and so
  // false.
  const QString canonical = QFileInfo(path).canonicalFilePath();
  if (canonical.isEmpty()) {
    return false;
  }
  const QString self = QString::number(getpid());
  const QDir proc(QStringLiteral("/proc"));
  // Only the numeric entries of /proc are processes; this process is skipped, so its own open
  // descriptors never count.
  for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool numeric = false;
    pid.toLongLong(&numeric);
    if (!numeric || pid == self) {
      continue;
    }
    const QDir fds(QStringLiteral("/proc/") + pid + QStringLiteral("/fd"));
    // Each descriptor is a symbolic link to what it holds open; System keeps links whose targets
    // are not regular files, such as sockets. A process whose fd folder cannot be read lists
    // nothing and is passed over.
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
      if (QFile::symLinkTarget(fds.filePath(fd)) == canonical) {
        return true;
      }
    }
  }
  return false;
}

// A POSIX rename replaces an existing target in one step, so the target's name always names either
// the earlier or the new file.
bool Rename(const QString& from, const QString& to) {
  return std::rename(Native(from).constData(), Native(to).constData()) == 0;
}

// Holds the practice's database so that nobody reads or writes it while
// its file is replaced: a write-ahead log is folded back into the file
// first (which only works while no other connection has it open), then an
// exclusive lock is taken.
class TExclusiveDatabase {
public:
  explicit TExclusiveDatabase(const QString& path) {
    // A missing database file needs no lock; m_db stays empty and the destructor does nothing.
    if (!QFileInfo::exists(path)) {
      return;
    }
    m_db = OpenSqlite(path, SQLITE_OPEN_READWRITE);
    const QString mode = SqliteValue(m_db.get(), "pragma journal_mode");
    if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0 &&
        SqliteValue(m_db.get(), "pragma journal_mode = delete", true)
                .compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0) {
      FailWith("rsdatabaseinuse", path);
    }
    // The transaction is held until the destructor, so no other connection reads or writes the
    // database while the files are linked and renamed.
    const int rc = sqlite3_exec(m_db.get(), "begin exclusive", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      FailWith("rsdatabaseinuse", path + QStringLiteral(": ") + SqliteErrorText(rc, m_db.get()));
    }
  }
  ~TExclusiveDatabase() {
    if (m_db) {
      // Ends the empty transaction, which drops the exclusive lock.
      sqlite3_exec(m_db.get(), "rollback", nullptr, nullptr, nullptr);
    }
  }
  TExclusiveDatabase(const TExclusiveDatabase&) = delete;
  TExclusiveDatabase& operator=(const TExclusiveDatabase&) = delete;

private:
  TSqlitePtr m_db;
};

}  // namespace

TBackupRestore::TBackupRestore(const QString& archivePath, const QString& password,
                               TRestoreTargets targets)
    : m_archivePath(archivePath), m_password(password), m_targets(std::move(targets)) {
  m_contents.archivePath = archivePath;
  // The folders of the database and of the settings file are made when missing and cleared of
  // temporaries left behind under kTemporaryPrefix.
  for (const QString& file : {m_targets.databaseFile, m_targets.settingsFile}) {
    const QString folder = QFileInfo(file).absolutePath();
    if (!QFileInfo(folder).isDir()) {
      // A practice restored on a new machine.
      MakePrivateFolder(folder);
    }
    RemoveStaleTemporaries(folder, QLatin1String(kTemporaryPrefix));
  }
  try {
    Extract();
    CheckDatabase();
  } catch (...) {
    // Removes the temporaries written before the failure, then raises the same exception again;
    // the destructor does not run for an object whose constructor threw.
    for (const QString& file : {m_newDatabase, m_newSettings, m_newPassphrase}) {
      if (!file.isEmpty()) {
        QFile::remove(file);
      }
    }
    throw;
  }
}

TBackupRestore::~TBackupRestore() {
  // After a successful Apply the temporaries have become the practice's files and must stay.
  if (!m_applied) {
    for (const QString& file : {m_newDatabase, m_newSettings, m_newPassphrase}) {
      if (!file.isEmpty()) {
        QFile::remove(file);
      }
    }
  }
}

// For example settings.xml is kept as settings.xml.ennen-palautusta- followed by the moment as
// yyyyMMdd-HHmmss.
QString TBackupRestore::KeptSuffix(TDateTime moment) {
  return QStringLiteral(".ennen-palautusta-") +
         moment.ToQDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

void TBackupRestore::Extract() {
  TZipReader archive = OpenZipForReading(m_archivePath, m_password, kFailed);
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  // A backup holds the database and the settings, plus the passphrase only when encrypted; any
  // other number of entries means a foreign archive.
  if (count != 2 && count != 3) {
    FailWith(kFailed, Msg("rsrestorenotbackup"));
  }
  std::vector<zip_stat_t> stats(static_cast<size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t& stat = stats[static_cast<size_t>(i)];
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0) {
      FailWith(kFailed, ZipErrorText(archive.get()));
    }
    // One encrypted entry marks the whole archive encrypted.
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
      m_contents.encrypted = true;
    }
  }
  if (count == 3) {
    const QString name = QString::fromUtf8(stats[2].name);
    // The third entry must be named passphrase, alone or at the end of a folder path, and only an
    // encrypted archive may carry one.
    if (!m_contents.encrypted ||
        (name != QLatin1String("passphrase") && !name.endsWith(QLatin1String("/passphrase")))) {
      FailWith(kFailed, Msg("rsrestorenotbackup"));
    }
    m_contents.hasPassphrase = true;
  }
  // A missing password is found from the entry headers before anything is unpacked; a wrong one
  // shows only when ExtractEntry reads an entry.
  if (m_contents.encrypted && m_password.isEmpty()) {
    throw EBackupPasswordError(Msg("rsrestorepasswordneeded"), true);
  }
  // Entry 0, the database, gives the time the backup was made; without a stored time made keeps
  // its default.
  if (stats[0].valid & ZIP_STAT_MTIME) {
    m_contents.made = TDateTime::FromQDateTime(QDateTime::fromSecsSinceEpoch(stats[0].mtime));
  }

  // Each member is set before its extraction, so a failure part-way still lets the constructor's
  // cleanup find the partial file.
  m_newDatabase = TemporaryFileFor(m_targets.databaseFile);
  ExtractEntry(archive.get(), 0, m_newDatabase);
  m_newSettings = TemporaryFileFor(m_targets.settingsFile);
  ExtractEntry(archive.get(), 1, m_newSettings);
  if (m_contents.hasPassphrase) {
    const QString folder = QFileInfo(m_targets.passphraseFile).absolutePath();
    if (!QFileInfo(folder).isDir()) {
      MakePrivateFolder(folder);
    }
    m_newPassphrase = TemporaryFileFor(m_targets.passphraseFile);
    ExtractEntry(archive.get(), 2, m_newPassphrase);
  }

  // The settings must be a settings file; they keep this installation's
  // choice of database file.
  QFile settings(m_newSettings);
  if (!settings.open(QIODevice::ReadOnly)) {
    FailWith(kFailed, m_newSettings + QStringLiteral(": ") + settings.errorString());
  }
  std::unique_ptr<TKuvoXmlElement> root;
  try {
    root = ParseXmlDocument(settings);
  } catch (const EKuvoError& e) {
    FailWith(kFailed, Msg("rsrestorenotbackup") + QStringLiteral(": ") + e.Message());
  }
  settings.close();
  if (root->Name() != QLatin1String("configuration")) {
    FailWith(kFailed, Msg("rsrestorenotbackup"));
  }
  const QString key = QStringLiteral("Database");
  // Rewritten when the value or its presence differs: with no local Database setting, an archived
  // Database="" has the same value but is present, so it is removed.
  if (root->Attribute(key) != m_targets.databaseSetting ||
      root->HasAttribute(key) != !m_targets.databaseSetting.isEmpty()) {
    if (m_targets.databaseSetting.isEmpty()) {
      root->RemoveAttribute(key);
    } else {
      root->SetAttribute(key, m_targets.databaseSetting);
    }
    QFile rewritten(m_newSettings);
    const QByteArray data = WriteXmlDocument(*root);
    // Truncates the unpacked settings file and writes the changed document in its place.
    if (!rewritten.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        rewritten.write(data) != data.size() || !rewritten.flush()) {
      FailWith(kFailed, m_newSettings + QStringLiteral(": ") + rewritten.errorString());
    }
  }
}

void TBackupRestore::CheckDatabase() {
  TSqlitePtr db = OpenSqlite(m_newDatabase, SQLITE_OPEN_READONLY);
  // Every page, every tree and every record is looked at (the check of
  // each index against its table, which would take longer than unpacking
  // the archive, is left out). A file that is not a database, or whose
  // schema cannot be read, fails the check as well.
  QString integrity;
  try {
    integrity = SqliteValue(db.get(), "pragma quick_check");
  } catch (const EKuvoError&) {
    // The engine's own error text stands in for the check's report.
    integrity = SqliteErrorText(sqlite3_errcode(db.get()), db.get());
  }
  if (integrity != QLatin1String("ok")) {
    FailWith(kFailed, Msg("rsrestoredamaged") + QStringLiteral(": ") + integrity);
  }
  const QString version =
      SqliteValue(db.get(), "select Value from Status where Name = 'version'", true);
  try {
    m_contents.schemaVersion = ParseSchemaVersion(version);
  } catch (const EKuvoError&) {
    FailWith(kFailed, Msg("rsrestorenotbackup"));
  }
  // Only a newer version is refused; an older one passes and is upgraded when the practice reopens
  // on it.
  if (m_contents.schemaVersion > TKuvoDatabase::kSchemaVersion) {
    FailWith(kFailed,
             Fmt(Msg("rsrestorenewerversion"), {QString::number(m_contents.schemaVersion)}));
  }
  // The counts tolerate errors, so a table an old file lacks counts 0 ("" read as a number).
  const auto count = [&db](const char* sql) { return SqliteValue(db.get(), sql, true).toInt(); };
  // Rows whose Deleted is 1 are left out; the schema's default '' counts as not deleted.
  m_contents.clients = count("select count(*) from Client where not (Deleted = 1)");
  m_contents.visits = count("select count(*) from Visit where not (Deleted = 1)");
  m_contents.invoices = count("select count(*) from Invoice where not (Deleted = 1)");
  m_contents.lastBackup = DbToDate(
      SqliteValue(db.get(), "select Value from Status where Name = 'lastbackupdate'", true));
}

QStringList TBackupRestore::Apply(TDateTime moment) {
  // Checked before any file is touched; the caller's own connection must already be closed, as
  // this process's descriptors are not looked at.
  if (OpenedByOtherProcess(m_targets.databaseFile)) {
    FailWith("rsdatabaseinuse", m_targets.databaseFile);
  }
  // The flags record how far each file got, for undo.
  struct TStep {
    QString target;
    QString replacement;
    QString kept;
    bool linked = false;
    bool renamed = false;
  };
  const auto makeStep = [](const QString& target, const QString& replacement) {
    TStep made;
    made.target = target;
    made.replacement = replacement;
    return made;
  };
  std::vector<TStep> steps{makeStep(m_targets.databaseFile, m_newDatabase),
                           makeStep(m_targets.settingsFile, m_newSettings)};
  if (!m_newPassphrase.isEmpty()) {
    steps.push_back(makeStep(m_targets.passphraseFile, m_newPassphrase));
  }
  const QString suffix = KeptSuffix(moment);
  // Taken after the other-process check and held until Apply returns, across both loops below.
  TExclusiveDatabase lock(m_targets.databaseFile);

  // Walks the steps backwards: a replaced file gets its kept link renamed back over the target, a
  // new file with no earlier one is removed, and a link whose rename never happened is removed. A
  // replacement not yet renamed is left for the destructor.
  const auto undo = [&steps] {
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
      if (step->renamed && step->linked) {
        Rename(step->kept, step->target);
      } else if (step->renamed) {
        QFile::remove(step->target);
      } else if (step->linked) {
        QFile::remove(step->kept);
      }
    }
  };
  QStringList kept;
  for (TStep& step : steps) {
    // A target that does not exist yet, as on a new machine, has nothing to keep; its kept name
    // stays "".
    if (!QFileInfo::exists(step.target)) {
      continue;
    }
    step.kept = step.target + suffix;
    // The earlier file keeps its data under its new name as it is, also
    // while a program still holds it open.
    if (::link(Native(step.target).constData(), Native(step.kept).constData()) != 0) {
      // link refuses an existing kept name, so an earlier kept file is never overwritten; the
      // links made so far are removed before raising.
      const QString error = PathError(step.kept);
      undo();
      FailWith(kFailed, error);
    }
    step.linked = true;
    kept << step.kept;
  }
  // Renames start only after every link exists, so undo can always bring each earlier file back
  // under its name.
  for (TStep& step : steps) {
    if (!Rename(step.replacement, step.target)) {
      const QString error = PathError(step.target);
      undo();
      FailWith(kFailed, error);
    }
    step.renamed = true;
  }
  // From here the destructor leaves the new files in place.
  m_applied = true;
  return kept;
}
