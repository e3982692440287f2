// kuvo-cli: the headless companion of the desktop program. It works on the
// same database through the same libraries, for scripts (scheduled backups,
// exports) and for tests that drive whole flows.

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "foundation/PrivateFolder.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocale>

#include <vector>

namespace {

std::vector<TCliCommand> AllCommands() {
  return {
      DbStatusCommand(),       MaintainCommand(),       BackupCommand(),
      RestoreCommand(),        ClientAddCommand(),      ClientShowCommand(),
      ClientSearchCommand(),   VisitAddCommand(),       VisitShowCommand(),
      VisitListCommand(),      AttachmentAddCommand(),  AttachmentListCommand(),
      AttachmentSaveCommand(), InvoiceCreateCommand(),  InvoiceShowCommand(),
      InvoiceStatusCommand(),  ExportInvoicesCommand(), ExportClientsCommand(),
      ImportPaymentsCommand(), MonthlyCommand(),        PrintCommand(),
      EmailInvoiceCommand(),
  };
}

void PrintUsage(QTextStream& stream, const std::vector<TCliCommand>& commands) {
  stream << "Usage: kuvo-cli COMMAND [options]\n"
            "       kuvo-cli --help | --version\n\nCommands:\n";
  for (const TCliCommand& command : commands) {
    stream << "  " << QString::fromLatin1(command.name).leftJustified(18) << ' ' << command.summary
           << '\n';
  }
  stream << "\nkuvo-cli COMMAND --help describes a command's options.\n";
  stream.flush();
}

}  // namespace

int main(int argc, char* argv[]) {
  // Printouts draw with Qt Gui; no window system is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // Run from cron there is no session folder; without one Qt warns on
  // every run (and cron mails each warning). The program's private
  // temporary folder is the user's own and closed to others, as the
  // session folder would be.
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    try {
      qputenv("XDG_RUNTIME_DIR", QFile::encodeName(PrivateTempFolder()));
    } catch (const std::exception&) {
      // Qt then picks a folder itself and says so.
    }
  }
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("kuvo-cli"));
  QGuiApplication::setApplicationVersion(QStringLiteral(KUVO_VERSION));

  TCliInteraction interaction;
  SetUserInteraction(&interaction);

  const QStringList arguments = QGuiApplication::arguments();
  const std::vector<TCliCommand> commands = AllCommands();
  if (arguments.size() < 2) {
    PrintUsage(Err(), commands);
    return 2;
  }
  const QString name = arguments.at(1);
  if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
    PrintUsage(Out(), commands);
    return 0;
  }
  if (name == QLatin1String("--version") || name == QLatin1String("-v")) {
    Out() << QGuiApplication::applicationName() << ' ' << QGuiApplication::applicationVersion()
          << '\n';
    Out().flush();
    return 0;
  }
  for (const TCliCommand& command : commands) {
    if (name == QLatin1String(command.name)) {
      QStringList rest = arguments.mid(1);
      rest[0] = QStringLiteral("kuvo-cli ") + name;
      const int code = command.run(rest);
      SetUserInteraction(nullptr);
      return code;
    }
  }
  Err() << "Unknown command: " << name << "\n\n";
  PrintUsage(Err(), commands);
  return 2;
}
