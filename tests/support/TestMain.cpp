// The main of every test executable: a Qt application on the offscreen
// platform and the Finnish locale that user-format output is checked in.

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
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
  // A home folder of the run's own: nothing of the user's data folder is
  // read or written (settings, passphrase), here or in the programs the
  // tests start.
  QTemporaryDir home;
  qputenv("HOME", QFile::encodeName(home.path()));
  // The user's language is Finnish, whatever the machine's is (the
  // programs started by the tests follow it too); a test that is about
  // another locale sets LC_ALL itself.
  qputenv("LANG", "fi_FI.UTF-8");
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
    qunsetenv(name);
  }
  testing::InitGoogleTest(&argc, argv);
  TestApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
  return RUN_ALL_TESTS();
}
