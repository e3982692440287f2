#pragma once

#include "foundation/Clock.h"
#include "foundation/UserInteraction.h"

#include <QLocale>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A temporary folder removed when the test ends.
class TTempFolder {
public:
  TTempFolder();
  QString Path(const QString& name = QString()) const;

private:
  QTemporaryDir m_dir;
};

// Fixes KuvoClock at a moment for the lifetime of the object.
class TClockGuard {
public:
  explicit TClockGuard(TDateTime moment) { KuvoClock::SetFixed(moment); }
  ~TClockGuard() { KuvoClock::Reset(); }
  void Set(TDateTime moment) { KuvoClock::SetFixed(moment); }
  TClockGuard(const TClockGuard&) = delete;
  TClockGuard& operator=(const TClockGuard&) = delete;
};

// Makes the locale named ("fi_FI", "en_US", "C") the default QLocale for
// the lifetime of the object, as the program has it when started under
// that LANG; the Finnish default of the tests comes back after.
class TLocaleGuard {
public:
  explicit TLocaleGuard(const QString& name) : m_previous(QLocale()) {
    QLocale::setDefault(QLocale(name));
  }
  ~TLocaleGuard() { QLocale::setDefault(m_previous); }
  TLocaleGuard(const TLocaleGuard&) = delete;
  TLocaleGuard& operator=(const TLocaleGuard&) = delete;

private:
  QLocale m_previous;
};

// The source tree, for fixture files.
QString SourceDir();

// Writes bytes to a file, creating folders; fails the test on error.
void WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

// The permission bits of a file or folder (0600, 0700 ...); -1 when it does
// not exist.
int FileMode(const QString& path);
