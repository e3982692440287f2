/*
 * Keeps the machine's settings in an XML document held by TKuvoXMLConfig and ties that document to
 * one file. SetFilename flushes the old file, then Reload and Load read the new one, falling back
 * to the ".bak" copy when the main file is missing or fails to parse. Flush writes a modified
 * document in four steps: WriteSynced, a rename to ".bak", a rename into place and a folder sync.
 * The typed GetValue and SetValue overloads pass straight through to the document, and LocalKey
 * builds the keys that carry a number or a name.
 */
#include "storage/LocalSettings.h"

#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "foundation/Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QString kRootName = QStringLiteral("configuration");
const QString kUtf8Marker = QStringLiteral("UTF-8");

// Converts a path to the bytes the file-system calls expect.
QByteArray Native(const QString& path) {
  return QFile::encodeName(path);
}

bool Exists(const QString& path) {
  return QFileInfo::exists(path);
}

bool Rename(const QString& from, const QString& to) {
  return std::rename(Native(from).constData(), Native(to).constData()) == 0;
}

QByteArray ReadWholeFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw EKuvoError(QStringLiteral("Could not read ") + path + QStringLiteral(": ") +
                     file.errorString());
  }
  return file.readAll();
}

// Writes the bytes to a new file readable only by the user and puts them on
// the disk before returning.
void WriteSynced(const QString& path, const QByteArray& data) {
  // A leftover file from an interrupted save is removed first, because O_EXCL refuses an existing
  // name. Creating the file afresh is also what makes the 0600 mode apply.
  const QByteArray native = Native(path);
  ::unlink(native.constData());
  const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    throw EKuvoError(QStringLiteral("Could not write ") + path + QStringLiteral(": ") +
                     QString::fromLocal8Bit(std::strerror(errno)));
  }
  qsizetype done = 0;
  bool ok = true;
  // Short writes continue from where they stopped and EINTR retries. A return of zero counts as
  // failure, so the loop cannot spin.
  while (ok && done < data.size()) {
    const ssize_t written =
        ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
    if (written < 0 && errno == EINTR) {
      continue;
    }
    ok = written > 0;
    done += ok ? written : 0;
  }
  ok = ok && ::fsync(fd) == 0;
  // errno is saved here because close can overwrite it.
  const int error = errno;
  ok = (::close(fd) == 0) && ok;
  // The partial file is removed before raising.
  if (!ok) {
    ::unlink(native.constData());
    throw EKuvoError(QStringLiteral("Could not write ") + path + QStringLiteral(": ") +
                     QString::fromLocal8Bit(std::strerror(error)));
  }
}

// Syncing the folder makes the renames themselves durable; any failure here is ignored.
void SyncFolderOf(const QString& path) {
  const QByteArray folder = Native(QFileInfo(path).absolutePath());
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

namespace LocalKey {

// VisitFieldHeight(2) gives "VisitFieldHeight2".
QString VisitFieldHeight(int fieldNumber) {
  return QStringLiteral("VisitFieldHeight") + QString::number(fieldNumber);
}

QString CopyVisitField(const QString& fieldKindName) {
  return QStringLiteral("CopyVisitField") + fieldKindName;
}

QString SelectedReport(const QString& kind) {
  return QStringLiteral("SelectedReport") + kind;
}

}  // namespace LocalKey

QString DefaultDatabasePath() {
  return DataFolder() + QStringLiteral("kuvo.db");
}

// "fi-FI" gives "fi".
QString SystemLanguage(const QStringList& uiLanguages) {
  return uiLanguages.isEmpty() ? QString() : uiLanguages.first().left(2);
}

TKuvoLocalSettings::TKuvoLocalSettings() : m_config(kRootName) {}

TKuvoLocalSettings::TKuvoLocalSettings(const QString& fileName) : m_config(kRootName) {
  SetFilename(fileName);
}

TKuvoLocalSettings::~TKuvoLocalSettings() {
  try {
    Flush();
  } catch (const std::exception& e) {
    ShowMessage(ExceptionText(e));
  }
}

void TKuvoLocalSettings::SetFilename(const QString& fileName) {
  if (fileName == m_fileName) {
    return;
  }
  // Pending changes go to the old file before the name changes.
  Flush();
  m_fileName = fileName;
  Reload();
}

void TKuvoLocalSettings::Reload() {
  m_config.Clear();
  m_recovered = false;
  try {
    Load();
  } catch (...) {
    // Without a name, Flush returns at once.
    m_fileName.clear();
    m_config.Clear();
    throw;
  }
}

void TKuvoLocalSettings::DiscardChanges() {
  m_config.SetModified(false);
}

void TKuvoLocalSettings::Save() {
  // Forcing the flag makes Flush write even an unchanged document.
  m_config.SetModified(true);
  Flush();
}

void TKuvoLocalSettings::Load() {
  m_recovered = false;
  if (m_fileName.isEmpty()) {
    return;
  }
  const QString backup = m_fileName + QStringLiteral(".bak");
  if (!Exists(m_fileName) && Exists(backup)) {
    // A save was interrupted between its two renames.
    m_recovered = Rename(backup, m_fileName);
  }
  if (Exists(m_fileName)) {
    // A file that cannot be opened is not damaged: only a parse failure
    // lets the backup take its place.
    const QByteArray data = ReadWholeFile(m_fileName);
    std::unique_ptr<TKuvoXmlElement> root;
    try {
      root = ParseXmlDocument(data);
    } catch (const EKuvoError&) {
      if (!Exists(backup)) {
        throw;
      }
      QFile::remove(m_fileName);
      Rename(backup, m_fileName);
      // If the restored backup fails to parse as well, this call is outside the try and the error
      // goes to the caller.
      root = ParseXmlDocument(ReadWholeFile(m_fileName));
      m_recovered = true;
    }
    m_config.SetDocument(std::move(root));
  }
  if (!m_config.GetValue(kUtf8Marker, false)) {
    // Files are read as UTF-8 already; only the marker is missing.
    m_config.SetValue(kUtf8Marker, true);
  }
}

// The order matters. The new document is on disk under ".new" before the current file moves to
// ".bak", and only then does it take the main name, so at every moment Load can find one complete
// copy. A failed rename returns before SetModified(false), so the next Flush tries again.
void TKuvoLocalSettings::Flush() {
  if (m_fileName.isEmpty() || !m_config.Modified()) {
    return;
  }
  const QString newFile = m_fileName + QStringLiteral(".new");
  const QString backup = m_fileName + QStringLiteral(".bak");
  WriteSynced(newFile, WriteXmlDocument(m_config.Root()));
  // The old backup is removed first so that the rename below has a free target.
  if (Exists(backup)) {
    QFile::remove(backup);
  }
  if (Exists(m_fileName)) {
    if (!Rename(m_fileName, backup)) {
      ShowMessage(QStringLiteral("Could not rename ") + m_fileName + QStringLiteral(" to ") +
                  m_fileName + QStringLiteral(".bak - Unable to save settings"));
      return;
    }
    // The previous version carries the same secrets.
    ::chmod(Native(backup).constData(), 0600);
  }
  if (!Rename(newFile, m_fileName)) {
    ShowMessage(
        QStringLiteral("Could not rename ") + m_fileName + QStringLiteral(".new to ") + m_fileName +
        QStringLiteral(" - Settings file has been lost, old settings can be recovered from ") +
        m_fileName + QStringLiteral(".bak"));
    return;
  }
  SyncFolderOf(m_fileName);
  m_config.SetModified(false);
}

QString TKuvoLocalSettings::GetValue(const QString& key, const QString& defaultValue) const {
  return m_config.GetValue(key, defaultValue);
}

// Without this overload, a string literal would pick the bool one, because pointer-to-bool is a
// standard conversion and beats the user-defined conversion to QString.
QString TKuvoLocalSettings::GetValue(const QString& key, const char* defaultValue) const {
  return m_config.GetValue(key, QString::fromUtf8(defaultValue));
}

QString TKuvoLocalSettings::GetValue(const QString& key, QLatin1String defaultValue) const {
  return m_config.GetValue(key, QString(defaultValue));
}

int TKuvoLocalSettings::GetValue(const QString& key, int defaultValue) const {
  return m_config.GetValue(key, defaultValue);
}

bool TKuvoLocalSettings::GetValue(const QString& key, bool defaultValue) const {
  return m_config.GetValue(key, defaultValue);
}

void TKuvoLocalSettings::SetValue(const QString& key, const QString& value) {
  m_config.SetValue(key, value);
}

// The same reason as for the const char* getter.
void TKuvoLocalSettings::SetValue(const QString& key, const char* value) {
  m_config.SetValue(key, QString::fromUtf8(value));
}

void TKuvoLocalSettings::SetValue(const QString& key, QLatin1String value) {
  m_config.SetValue(key, QString(value));
}

void TKuvoLocalSettings::SetValue(const QString& key, int value) {
  m_config.SetValue(key, value);
}

void TKuvoLocalSettings::SetValue(const QString& key, bool value) {
  m_config.SetValue(key, value);
}

void TKuvoLocalSettings::SetDeleteValue(const QString& key, const QString& value,
                                        const QString& defaultValue) {
  m_config.SetDeleteValue(key, value, defaultValue);
}

void TKuvoLocalSettings::SetDeleteValue(const QString& key, int value, int defaultValue) {
  m_config.SetDeleteValue(key, value, defaultValue);
}

void TKuvoLocalSettings::SetDeleteValue(const QString& key, bool value, bool defaultValue) {
  m_config.SetDeleteValue(key, value, defaultValue);
}

void TKuvoLocalSettings::DeleteValue(const QString& key) {
  m_config.DeleteValue(key);
}

void TKuvoLocalSettings::DeletePath(const QString& key) {
  m_config.DeletePath(key);
}

QString LanguageAtStart(const QString& dataFolder, const QStringList& uiLanguages) {
  QDir().mkpath(dataFolder);
  try {
    // The object is only read here; any EKuvoError raised in this block gives "en".
    const TKuvoLocalSettings settings(QDir(dataFolder).filePath(QStringLiteral("settings.xml")));
    return settings.GetValue(LocalKey::Language, SystemLanguage(uiLanguages));
  } catch (const EKuvoError&) {
    return QStringLiteral("en");
  }
}

void ChangeLanguage(TKuvoLocalSettings& settings, const QString& language) {
  // The value changes only in memory; it reaches the file on the next Flush or when the settings
  // object is destroyed.
  settings.SetValue(LocalKey::Language, language);
  ShowMessage(Msg("rslanguagechanged"));
}
