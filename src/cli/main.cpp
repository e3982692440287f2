// kuvo-cli: the headless companion of the desktop program. It works on the
// same database through the same libraries, for scripts (scheduled backups,
// exports) and for tests that drive whole flows.

#include "cli/CliCommon.h"
#include "cli/Commands.h"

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

void PrintUsage(const std::vector<TCliCommand>& commands) {
  Err() << "Usage: kuvo-cli COMMAND [options]\n\nCommands:\n";
  for (const TCliCommand& command : commands) {
    Err() << "  " << QString::fromLatin1(command.name).leftJustified(18) << ' ' << command.summary
          << '\n';
  }
  Err() << "\nkuvo-cli COMMAND --help describes a command's options.\n";
  Err().flush();
}

}  // namespace

int main(int argc, char* argv[]) {
  // Printouts draw with Qt Gui; no window system is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("kuvo-cli"));

  TCliInteraction interaction;
  SetUserInteraction(&interaction);

  const QStringList arguments = QGuiApplication::arguments();
  const std::vector<TCliCommand> commands = AllCommands();
  if (arguments.size() < 2) {
    PrintUsage(commands);
    return 2;
  }
  const QString name = arguments.at(1);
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
  PrintUsage(commands);
  return 2;
}
