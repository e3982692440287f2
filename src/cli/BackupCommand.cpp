// kuvo-cli backup FILE and restore ARCHIVE: the same verified backup
// archive the program makes, for scheduled jobs, and the way back from one.

#include "cli/CliCommon.h"
#include "cli/Commands.h"

#include "foundation/Clock.h"
#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "storage/Backup.h"
#include "storage/Practice.h"
#include "storage/Restore.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>
#include <cstdio>

namespace {

// The first line of a password file (a trailing line end is not part of
// the password).
QString ReadPasswordFile(const QString& path) {
  // Only the first line is read. Later lines are ignored, even when the first one is empty.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw EKuvoError(path + QStringLiteral(": ") + file.errorString());
  }
  QByteArray line = file.readLine();
  // The loop strips both kinds of line end: "secret\r\n" becomes "secret".
  while (line.endsWith('\n') || line.endsWith('\r')) {
    line.chop(1);
  }
  if (line.isEmpty()) {
    throw EKuvoError(path + QStringLiteral(": the password is empty"));
  }
  return QString::fromUtf8(line);
}

void AddPasswordFileOption(QCommandLineParser& parser, const char* description) {
  parser.addOption(QCommandLineOption(QStringLiteral("password-file"),
                                      QString::fromLatin1(description), QStringLiteral("FILE")));
}

// Gives an empty string when --password-file is absent. Callers pass that string on as the
// password.
QString PasswordOption(const QCommandLineParser& parser) {
  return parser.isSet(QStringLiteral("password-file"))
             ? ReadPasswordFile(parser.value(QStringLiteral("password-file")))
             : QString();
}

// The leading newline ends any progress line that was left open with '\r'. Every failure here
// gives exit code 1.
int Failed(const std::exception& e) {
  Err() << '\n' << ExceptionText(e) << '\n';
  Err().flush();
  return 1;
}

int RunBackup(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Writes a backup archive of the database and the settings file, checks it, "
                     "and records the backup date. FILE defaults to \"Kuvo Backup yyyymmdd.zip\" "
                     "in the current folder. A practice without a settings file gets one first."));
  AddDatabaseOption(parser);
  AddPasswordFileOption(parser,
                        "Encrypt the archive (AES-256) with the password on the first line of "
                        "FILE; the archive then also holds the passphrase of the protected "
                        "settings.");
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The archive to write."));
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  // When FILE is missing, the default name is built from today's date. The name is then made
  // absolute against the current folder, so the final message prints the full path.
  QString target = parser.positionalArguments().value(0);
  if (target.isEmpty()) {
    target = DefaultBackupName(KuvoClock::Today());
  }
  target = QFileInfo(WithZipExtension(target)).absoluteFilePath();

  QString password;
  // The password file is read before the practice is opened, so an unreadable or empty file fails
  // before any start-up work.
  try {
    password = PasswordOption(parser);
  } catch (const std::exception& e) {
    return Failed(e);
  }
  TCliPractice practice = OpenCliPractice(parser);
  if (!practice) {
    return 1;
  }
  // The progress only on a terminal: a job from cron stays silent unless
  // something fails.
  const bool terminal = isatty(STDERR_FILENO);
  try {
    practice.Practice().CreateBackup(target, password, [terminal](int percent) {
      if (terminal) {
        Err() << Fmt(Msg("rscompressingbackuppct"), {QString::number(percent)}) << '\r';
        Err().flush();
      }
    });
  } catch (const std::exception& e) {
    return Failed(e);
  }
  if (terminal) {
    Err() << '\n';
    Err().flush();
  }
  Out() << Msg("rsbackupdone") << ": " << target << '\n';
  Out().flush();
  return 0;
}

QString DateOrUnknown(TDateTime date) {
  // A date that is not set is shown as the "unknown" message rather than as an empty or zero date.
  return IsDateSet(date) ? DateTimeToText(date) : Msg("rsunknowndate");
}

// Asks on the terminal; without one only --yes confirms.
bool Confirmed(const QCommandLineParser& parser) {
  // With --yes nothing is read from standard input, so a restore run by a script never blocks.
  if (parser.isSet(QStringLiteral("yes"))) {
    return true;
  }
  if (!isatty(STDIN_FILENO)) {
    Err() << "Not restored: confirm with --yes when not running on a terminal.\n";
    Err().flush();
    return false;
  }
  Err() << "[k/E] ";
  Err().flush();
  // fgets stops at 15 bytes, which is enough for "kyllä" (6 bytes in UTF-8). End of input counts
  // as No.
  char answer[16] = {};
  if (!std::fgets(answer, sizeof answer, stdin)) {
    return false;
  }
  // The answer is trimmed and lowercased, so " Y\n" and "Kyllä" are both accepted; anything else
  // means No.
  const QString text = QString::fromLocal8Bit(answer).trimmed().toLower();
  return text == QLatin1String("k") || text == QLatin1String("kyllä") ||
         text == QLatin1String("y") || text == QLatin1String("yes");
}

int RunRestore(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Restores a backup archive made by the program or by kuvo-cli backup: the archive is "
      "checked, what it holds is shown and confirmed, the current database and settings file "
      "are kept beside under names ending in .ennen-palautusta-YYYYMMDD-HHMMSS, and the "
      "archive's files take their places. Nothing changes when any step fails."));
  AddDatabaseOption(parser);
  AddPasswordFileOption(parser, "The password of an encrypted archive, on the first line of FILE.");
  parser.addOption(
      QCommandLineOption(QStringLiteral("yes"), QStringLiteral("Restore without asking.")));
  parser.addPositionalArgument(QStringLiteral("ARCHIVE"), QStringLiteral("The backup archive."));
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  const QString archive = parser.positionalArguments().value(0);
  // A missing ARCHIVE is treated like a parse error: the help goes to standard error with exit
  // code 2.
  if (archive.isEmpty()) {
    Err() << HelpText(parser, arguments.constFirst());
    Err().flush();
    return 2;
  }
  TCliOpenMode mode;
  // settingsOnly because the restore replaces the database: only the settings and the language are
  // opened.
  mode.settingsOnly = true;
  TCliPractice practice = OpenCliPractice(parser, mode);
  if (!practice) {
    return 1;
  }
  try {
    const QString password = PasswordOption(parser);
    auto restore =
        practice.Practice().PrepareRestore(QFileInfo(archive).absoluteFilePath(), password);
    const TBackupContents& contents = restore->Contents();
    // The kept-file suffix shown here is taken from the clock at this moment, for the confirmation
    // text.
    Out() << Fmt(Msg("rsrestoreconfirm"),
                 {archive, DateOrUnknown(contents.made), QString::number(contents.clients),
                  QString::number(contents.visits), QString::number(contents.invoices),
                  DateOrUnknown(contents.lastBackup), TBackupRestore::KeptSuffix(KuvoClock::Now())})
          << '\n';
    Out().flush();
    if (!Confirmed(parser)) {
      return 1;
    }
    // Restore returns the names of the kept files. If the practice is not open afterwards, the
    // command fails without printing the done message.
    const QStringList kept = practice.Practice().Restore(*restore);
    if (!practice.Practice().IsOpen()) {
      return 1;
    }
    Out() << Fmt(Msg("rsrestoredone"), {kept.join(QLatin1Char('\n'))}) << '\n';
    Out().flush();
  } catch (const std::exception& e) {
    return Failed(e);
  }
  return 0;
}

}  // namespace

TCliCommand BackupCommand() {
  return {"backup", "Write a verified backup archive of the database and settings", RunBackup};
}

TCliCommand RestoreCommand() {
  return {"restore", "Restore the database and settings from a backup archive", RunRestore};
}
