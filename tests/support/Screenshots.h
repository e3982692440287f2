#pragma once

#include "ui/MainForm.h"
#include "ui/main/KuvoStyle.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLocale>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <memory>

// For the demo programs that take screenshots under Xvfb.

// The program's name, the Finnish locale and the program's own style, as the
// desktop program has them.
inline void DemoSetUp(QApplication& app) {
  QApplication::setApplicationName(QStringLiteral("Kuvo"));
  QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
  KuvoStyle::Apply(app);
}

// A folder named on the command line, made absolute and created if missing.
inline QString DemoFolder(const char* argument) {
  const QString folder = QDir(QString::fromLocal8Bit(argument)).absolutePath();
  QDir().mkpath(folder);
  return folder;
}

// Runs the event loop for a while (windows paint, deferred layouts run).
inline void DemoPause(int ms) {
  QEventLoop pause;
  QTimer::singleShot(ms, &pause, &QEventLoop::quit);
  pause.exec();
}

// Lets the windows paint, then saves the whole screen with ImageMagick's
// import.
inline void DemoScreenshot(const QString& file) {
  DemoPause(700);
  if (QProcess::execute(QStringLiteral("import"),
                        {QStringLiteral("-window"), QStringLiteral("root"), file}) != 0) {
    std::fprintf(stderr, "import failed for %s\n", qPrintable(file));
  }
}

// The main window on a practice in the data folder (a new database there),
// or none when the start ended.
inline std::unique_ptr<TFormMain> DemoMainForm(const QString& dataFolder) {
  TMainFormOptions options;
  options.dataFolder = dataFolder;
  auto form = std::make_unique<TFormMain>(options);
  if (form->Terminating()) {
    return nullptr;
  }
  return form;
}
