// The main of every test executable: a Qt application on the offscreen
// platform and the Finnish locale that user-format output is checked in.

#include <gtest/gtest.h>

#include <QLocale>
#include <QTimeZone>

#ifdef KUVO_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  testing::InitGoogleTest(&argc, argv);
  TestApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
  return RUN_ALL_TESTS();
}
