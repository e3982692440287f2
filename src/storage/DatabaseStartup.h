#pragma once

#include "storage/KuvoDatabase.h"

#include <functional>
#include <memory>

// What the database start-up sequence did.
struct TOpenAtStartResult {
  // The database object; set even when the program must end.
  std::unique_ptr<TKuvoDatabase> database;
  // What CheckVersion found (dbsNoDatabase: a new database was created).
  TDatabaseState state = dbsCurrent;
  // False when the database cannot be used and the program must end.
  bool canContinue = false;
  // The message shown to the user, if any (also for a failed maintenance).
  QString message;
  bool maintenanceFailed = false;
};

// The start-up sequence: opens the file, creates it (with the message that
// a new database was made) or upgrades it (with its message), then runs the
// maintenance. Messages go to UserInteraction().ShowMessage. When the
// database cannot be used the message names the cause and canContinue is
// false: the caller ends the program.
//
// configure, when given, adjusts the new database object before its first
// statement (tests shorten the lock waits with it).
TOpenAtStartResult OpenAtStart(const QString& fileName,
                               const std::function<void(TKuvoDatabase&)>& configure = {});

// What the start-up sequence did on a database object that exists already
// (the practice reopening its file after a restore).
struct TStartupOutcome {
  TDatabaseState state = dbsCurrent;
  bool canContinue = false;
  QString message;
  bool maintenanceFailed = false;
};
// The same sequence on an existing database object. A missing file is
// created readable only by the user. The program's own extra indices are
// added only to files of this program's schema version or older: a newer
// program's file is used as it is.
TStartupOutcome RunStartupSequence(TKuvoDatabase& database);
