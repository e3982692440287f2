// kuvo-cli backup FILE: the same verified backup archive the program makes,
// for scheduled jobs.

#include "cli/CliCommon.h"
#include "cli/Commands.h"

#include "foundation/Clock.h"
#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/Utils.h"
#include "storage/Backup.h"
#include "storage/DatabaseStartup.h"

#include <QFileInfo>

namespace {

int RunBackup(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Writes a backup archive of the database and the settings file, checks it, "
                     "and records the backup date. FILE defaults to \"Kuvo Backup yyyymmdd.zip\" "
                     "in the current folder."));
  AddDatabaseOption(parser);
  parser.addOption(QCommandLineOption(
      QStringLiteral("settings"),
      QStringLiteral("The settings file (default: settings.xml beside the default database)."),
      QStringLiteral("PATH")));
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The archive to write."));
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  const QString settings = parser.isSet(QStringLiteral("settings"))
                               ? parser.value(QStringLiteral("settings"))
                               : DataFolder() + QStringLiteral("settings.xml");
  QString target = parser.positionalArguments().value(0);
  if (target.isEmpty()) {
    target = DefaultBackupName(KuvoClock::Today());
  }
  target = QFileInfo(WithZipExtension(target)).absoluteFilePath();

  TOpenAtStartResult start = OpenAtStart(DatabasePath(parser));
  if (!start.canContinue) {
    return 1;
  }
  try {
    CreateBackupArchive(*start.database, QFileInfo(settings).absoluteFilePath(), target,
                        [](int percent) {
                          Err() << Fmt(Msg("rscompressingbackuppct"), {QString::number(percent)})
                                << '\r';
                          Err().flush();
                        });
  } catch (const std::exception& e) {
    Err() << '\n' << ExceptionText(e) << '\n';
    Err().flush();
    return 1;
  }
  Err() << '\n';
  Err().flush();
  Out() << Msg("rsbackupdone") << ": " << target << '\n';
  Out().flush();
  return 0;
}

}  // namespace

TCliCommand BackupCommand() {
  return {"backup", "Write a verified backup archive of the database and settings", RunBackup};
}
