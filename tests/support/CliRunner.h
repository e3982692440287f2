#pragma once

#include <QString>
#include <QStringList>

// Runs kuvo-cli with the arguments and waits for it. Tests that use it add
// a dependency on the kuvo-cli target (kuvo_add_test(... CLI)).
struct TCliRun {
  int code = -1;
  QString out;
  QString err;
};
// asOtherUser: when the test runs as root, run as "nobody" instead, so that
// file permissions bind.
TCliRun RunKuvoCli(const QStringList& arguments, bool asOtherUser = false);
