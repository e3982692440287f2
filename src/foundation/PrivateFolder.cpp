/*
 * Creates files and folders, and narrows the rights on existing ones, so that only their owner can
 * use them, using POSIX calls on the encoded path. Checks compare the owner with the effective
 * user and only narrow permissions. Failures to create raise EKuvoError. TPrivateFileMask sets
 * umask 077 for its lifetime and restores the previous mask when destroyed.
 */
#include "foundation/PrivateFolder.h"

#include "foundation/KuvoError.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

QString PrivateTempFolder() {
  const QString path =
      QDir::tempPath() + QStringLiteral("/kuvo-") + QString::number(getuid()) + QLatin1Char('/');
  const QByteArray native = QFile::encodeName(path);
  // EEXIST is accepted here; the lstat below then decides whether the existing entry may be used.
  if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
    throw EKuvoError(QStringLiteral("Cannot create folder ") + path + QStringLiteral(": ") +
                     QString::fromLocal8Bit(std::strerror(errno)));
  }
  struct stat info {};
  // lstat does not follow a symlink, so a link at this path fails S_ISDIR. Any group or other
  // permission bit also refuses the folder.
  if (lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0) {
    throw EKuvoError(QStringLiteral("The temporary folder ") + path +
                     QStringLiteral(" is not private to this user"));
  }
  return path;
}

QString SafeFileName(const QString& name) {
  QString last = name;
  last.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Backslashes count as separators too, so "a\\b/..\\c.txt" gives "c.txt".
  last = last.section(QLatin1Char('/'), -1);
  if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String("..")) {
    throw EKuvoError(QStringLiteral("Invalid file name"));
  }
  return last;
}

namespace {

QString SystemErrorText() {
  return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

bool MakePrivateFolder(const QString& path) {
  const QString clean = QDir::cleanPath(path);
  const QByteArray native = QFile::encodeName(clean);
  struct stat info {};
  if (stat(native.constData(), &info) != 0) {
    // Parents get default permissions; only the last folder is created with 0700. A newly created
    // folder returns false.
    QDir().mkpath(QFileInfo(clean).absolutePath());
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
      throw EKuvoError(QStringLiteral("Cannot create folder ") + clean + QStringLiteral(": ") +
                       SystemErrorText());
    }
    return false;
  }
  // A non-folder, another user's folder, or a folder with no group or other bits is left alone and
  // returns false.
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) == 0) {
    return false;
  }
  // Keeps only the owner bits, so 0755 becomes 0700.
  return chmod(native.constData(), info.st_mode & 0700) == 0;
}

bool MakeFilePrivate(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  struct stat info {};
  if (stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
      (info.st_mode & 077) == 0) {
    return false;
  }
  return chmod(native.constData(), info.st_mode & 0700) == 0;
}

void CreatePrivateFile(const QString& path) {
  // Without O_EXCL, an existing file is opened and closed unchanged and keeps its mode. 0600
  // applies only to a new file and is further narrowed by the umask.
  const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    throw EKuvoError(QStringLiteral("Cannot create file ") + path + QStringLiteral(": ") +
                     SystemErrorText());
  }
  close(fd);
}

TPrivateFileMask::TPrivateFileMask() : m_previous(umask(077)) {}

TPrivateFileMask::~TPrivateFileMask() {
  umask(static_cast<mode_t>(m_previous));
}
