#include "foundation/PrivateFolder.h"

#include "foundation/KuvoError.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

QString PrivateTempFolder() {
  const QString path =
      QDir::tempPath() + QStringLiteral("/kuvo-") + QString::number(getuid()) + QLatin1Char('/');
  const QByteArray native = QFile::encodeName(path);
  if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
    throw EKuvoError(QStringLiteral("Cannot create folder ") + path + QStringLiteral(": ") +
                     QString::fromLocal8Bit(std::strerror(errno)));
  }
  struct stat info {};
  if (lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      info.st_uid != getuid() || (info.st_mode & 077) != 0) {
    throw EKuvoError(QStringLiteral("The temporary folder ") + path +
                     QStringLiteral(" is not private to this user"));
  }
  return path;
}

QString SafeFileName(const QString& name) {
  QString last = name;
  last.replace(QLatin1Char('\\'), QLatin1Char('/'));
  last = last.section(QLatin1Char('/'), -1);
  if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String("..")) {
    throw EKuvoError(QStringLiteral("Invalid file name"));
  }
  return last;
}
