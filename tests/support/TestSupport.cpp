/*
 * Temporary folders, whole-file reads and writes that report failures to the running test, and a
 * path's permission bits.
 */
#include "tests/support/TestSupport.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

TTempFolder::TTempFolder() {
  EXPECT_TRUE(m_dir.isValid());
}

QString TTempFolder::Path(const QString& name) const {
  return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
}

QString SourceDir() {
  const QString fromEnvironment = qEnvironmentVariable("KUVO_SOURCE_DIR");
  // KUVO_SOURCE_DIR, when set and not empty, overrides the path compiled in.
  return fromEnvironment.isEmpty() ? QStringLiteral(KUVO_SOURCE_DIR_FALLBACK) : fromEnvironment;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // A failed ASSERT returns from here at once, skipping the write.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read " << path.toStdString();
    return {};
  }
  return file.readAll();
}

int FileMode(const QString& path) {
  struct stat info {};
  if (stat(QFile::encodeName(path).constData(), &info) != 0) {
    return -1;
  }
  // The mask drops the file type bits and keeps the permission, setuid, setgid and sticky bits, so
  // a regular file made 0600 gives 0600.
  return static_cast<int>(info.st_mode & 07777);
}
