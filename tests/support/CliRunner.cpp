#include "tests/support/CliRunner.h"

#include <QProcess>

#include <gtest/gtest.h>
#include <unistd.h>

TCliRun RunKuvoCli(const QStringList& arguments, bool asOtherUser) {
  QProcess process;
  if (asOtherUser && geteuid() == 0) {
    process.start(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                              QStringLiteral("--clear-groups"), QStringLiteral(KUVO_CLI)} +
                      arguments);
  } else {
    process.start(QStringLiteral(KUVO_CLI), arguments);
  }
  EXPECT_TRUE(process.waitForFinished(120000)) << "kuvo-cli did not finish";
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}
