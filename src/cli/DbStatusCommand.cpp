// kuvo-cli db-status: opens the practice as the program does at start;
// kuvo-cli maintain: compacts its database on demand.

#include "cli/CliCommon.h"
#include "cli/Commands.h"

#include "foundation/KuvoError.h"
#include "storage/Practice.h"

#include <QFileInfo>

namespace {

// Gives the word printed after "state:". A value outside the four cases falls through to
// "unknown".
QString StateText(TDatabaseState state) {
  switch (state) {
    case dbsCurrent:
      return QStringLiteral("current");
    case dbsNoDatabase:
      return QStringLiteral("created");
    case dbsUpgraded:
      return QStringLiteral("upgraded");
    case dbsNoVersion:
      return QStringLiteral("no version");
  }
  return QStringLiteral("unknown");
}

int RunDbStatus(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Opens the practice as the program does at start (upgrading its database "
                     "when it is older) and prints what happened and the schema version."));
  AddDatabaseOption(parser);
  parser.addOption(QCommandLineOption(
      QStringLiteral("create"),
      QStringLiteral("Create a new, empty database when the file does not exist.")));
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  // Only createDatabase is set from the options. --create lets a missing database file be made
  // instead of failing.
  TCliOpenMode mode;
  mode.createDatabase = parser.isSet(QStringLiteral("create"));
  TCliPractice practice = OpenCliPractice(parser, mode);
  // Exit code 1 with no further output. Exit 2 is kept for argument errors.
  if (!practice) {
    // The reason has been printed once already.
    return 1;
  }
  TKuvoDatabase& database = *practice;
  QString version;
  // When the query returns false, the version stays empty and the line is printed with nothing
  // after "schema version:".
  if (database.Query(QStringLiteral("select value from Status where Name='version'"))) {
    version = database.Fields(0).AsString();
  }
  // A server database's name is printed as given. A file is printed by its absolute path, so the
  // output names the same file wherever the command was run from.
  Out() << "database: "
        << (database.IsServer() ? database.FileName()
                                : QFileInfo(database.FileName()).absoluteFilePath())
        << '\n'
        << "state: " << StateText(practice.Practice().State()) << '\n'
        << "schema version: " << version << '\n'
        << "created: " << DateToDb(database.CreationDate()) << '\n'
        << "last backup: " << DateToDbOrDash(database.LastBackupDate()) << '\n';
  // This line appears only when the practice reports that its maintenance failed while opening.
  // Otherwise nothing is printed about maintenance.
  if (practice.Practice().MaintenanceFailed()) {
    Out() << "maintenance: failed\n";
  }
  Out().flush();
  return 0;
}

int RunMaintain(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Compacts the database now (the program does it by itself only when a tenth of the file "
      "is free space) and prints its size before and after."));
  AddDatabaseOption(parser);
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  TCliPractice practice = OpenCliPractice(parser);
  if (!practice) {
    return 1;
  }
  TKuvoDatabase& database = *practice;
  // Errors are caught here, printed to standard error, and turned into exit code 1.
  try {
    // The file size is read before and after Vacuum, so the two numbers show how much space
    // compacting freed.
    const qint64 before = QFileInfo(database.FileName()).size();
    database.Vacuum();
    const qint64 after = QFileInfo(database.FileName()).size();
    Out() << "size before: " << before << '\n' << "size after: " << after << '\n';
    Out().flush();
  } catch (const std::exception& e) {
    Err() << ExceptionText(e) << '\n';
    Err().flush();
    return 1;
  }
  return 0;
}

}  // namespace

TCliCommand DbStatusCommand() {
  return {"db-status",
          "Open or upgrade the database (--create: make a new one) and print its state",
          RunDbStatus};
}

TCliCommand MaintainCommand() {
  return {"maintain", "Compact the database now", RunMaintain};
}
