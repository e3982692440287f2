#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

// Runs kuvo-cli with the arguments and waits for it. Tests that use it add
// a dependency on the kuvo-cli target (kuvo_add_test(... CLI)).
struct TCliRun {
  int code = -1;
  QString out;
  QString err;
};
// asOtherUser: when the test runs as root, run as "nobody" instead, so that
// file permissions bind.
//
// The tool runs in the test's environment, which the shared test main makes
// Finnish (LANG=fi_FI.UTF-8) with a home folder of its own, so that a
// practice without a language of its own speaks Finnish.
TCliRun RunKuvoCli(const QStringList& arguments, bool asOtherUser = false);
// The same with changes to that environment (HOME, LANG ...).
TCliRun RunKuvoCli(const QStringList& arguments, const QProcessEnvironment& changes);

// The environment RunKuvoCli starts from.
QProcessEnvironment KuvoCliEnvironment();

// Starts kuvo-cli in that environment without waiting for it, for tests
// that run several at once or kill one part-way.
std::unique_ptr<QProcess> StartKuvoCli(const QStringList& arguments);

// Runs any program with the arguments in the environment and waits for it
// (two minutes at most).
TCliRun RunProgram(
    const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
