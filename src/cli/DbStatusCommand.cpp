// kuvo-cli db-status: runs the database start-up sequence headless.

#include "cli/CliCommon.h"
#include "cli/Commands.h"

#include "storage/DatabaseStartup.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString StateText(TDatabaseState state) {
  switch (state) {
    case dbsCurrent: return QStringLiteral("current");
    case dbsNoDatabase: return QStringLiteral("created");
    case dbsUpgraded: return QStringLiteral("upgraded");
    case dbsNoVersion: return QStringLiteral("no version");
  }
  return QStringLiteral("unknown");
}

int RunDbStatus(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Opens the database as the program does at start (creating or upgrading it) "
                     "and prints what happened and the schema version."));
  AddDatabaseOption(parser);
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  const QString path = DatabasePath(parser);
  QDir().mkpath(QFileInfo(path).absolutePath());

  TOpenAtStartResult result = OpenAtStart(path);
  if (!result.canContinue) {
    Err() << result.message << '\n';
    Err().flush();
    return 1;
  }
  TKuvoDatabase& database = *result.database;
  QString version;
  if (database.Query(QStringLiteral("select value from Status where Name='version'"))) {
    version = database.Fields(0).AsString();
  }
  Out() << "database: " << QFileInfo(path).absoluteFilePath() << '\n'
        << "state: " << StateText(result.state) << '\n'
        << "schema version: " << version << '\n'
        << "created: " << DateToDb(database.CreationDate()) << '\n'
        << "last backup: " << DateToDbOrDash(database.LastBackupDate()) << '\n';
  if (result.maintenanceFailed) {
    Out() << "maintenance: failed\n";
  }
  Out().flush();
  return 0;
}

}  // namespace

TCliCommand DbStatusCommand() {
  return {"db-status", "Open, create or upgrade the database and print its state", RunDbStatus};
}
