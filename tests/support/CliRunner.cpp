#include "tests/support/CliRunner.h"

#include <QProcess>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TCliRun Run(const QStringList& arguments, bool asOtherUser,
            const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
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

}  // namespace

QProcessEnvironment KuvoCliEnvironment() {
  return QProcessEnvironment::systemEnvironment();
}

TCliRun RunKuvoCli(const QStringList& arguments, bool asOtherUser) {
  return Run(arguments, asOtherUser, KuvoCliEnvironment());
}

TCliRun RunKuvoCli(const QStringList& arguments, const QProcessEnvironment& changes) {
  QProcessEnvironment environment = KuvoCliEnvironment();
  for (const QString& name : changes.keys()) {
    environment.insert(name, changes.value(name));
  }
  return Run(arguments, false, environment);
}

std::unique_ptr<QProcess> StartKuvoCli(const QStringList& arguments) {
  auto process = std::make_unique<QProcess>();
  process->setProcessEnvironment(KuvoCliEnvironment());
  process->start(QStringLiteral(KUVO_CLI), arguments);
  EXPECT_TRUE(process->waitForStarted()) << "kuvo-cli did not start";
  return process;
}
