/*
 * Runs external programs and the kuvo-cli binary, whose path comes from KUVO_CLI, for tests. Each
 * run waits up to two minutes and returns the exit code together with standard output and standard
 * error. When a test asks for another user and the process runs as root, the call goes through
 * setpriv with fixed ids so that file permissions take effect.
 */
#include "tests/support/CliRunner.h"

#include <QProcess>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TCliRun Run(const QStringList& arguments, bool asOtherUser,
            const QProcessEnvironment& environment) {
  if (asOtherUser && geteuid() == 0) {
    return RunProgram(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups"), QStringLiteral(KUVO_CLI)} +
                          arguments,
                      environment);
  }
  return RunProgram(QStringLiteral(KUVO_CLI), arguments, environment);
}

}  // namespace

TCliRun RunProgram(const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  // waitForFinished takes milliseconds, so 120000 is two minutes; on a timeout the failure is
  // recorded, but the output read so far is still returned.
  EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString() << " did not finish";
  // A crash is never taken for a clean exit.
  const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return {code, QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

QProcessEnvironment KuvoCliEnvironment() {
  return QProcessEnvironment::systemEnvironment();
}

TCliRun RunKuvoCli(const QStringList& arguments, bool asOtherUser) {
  return Run(arguments, asOtherUser, KuvoCliEnvironment());
}

// Each variable in changes overrides or adds to the system environment; variables cannot be
// removed this way, and this overload never runs as another user.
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
  // Only the start is awaited; the caller receives ownership of the still-running process.
  EXPECT_TRUE(process->waitForStarted()) << "kuvo-cli did not start";
  return process;
}
