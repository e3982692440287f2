#pragma once

#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <cstdio>

// For the demo programs that take screenshots under Xvfb.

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
