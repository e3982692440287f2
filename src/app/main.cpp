#include "ui/DialogInteraction.h"
#include "ui/main/KuvoApplication.h"
#include "ui/main/KuvoStyle.h"
#include "ui/main/Startup.h"

#include <QCommandLineParser>
#include <QIcon>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

const char* const kHelpEpilogue =
    "\n"
    "Files:\n"
    "  ~/Library/Kuvo/kuvo.db        The practice's database, created at the first\n"
    "                                start.\n"
    "  ~/Library/Kuvo/settings.xml   This machine's settings (language, database,\n"
    "                                mail account, window positions).\n"
    "  ~/Library/Kuvo/passphrase     The passphrase of protected settings, unless\n"
    "                                KUVO_PASSPHRASE is set.\n"
    "\n"
    "Qt's own options (-platform, -display, -style) are accepted as well.\n"
    "kuvo-cli works headless on the same database; see kuvo-cli --help.\n";

void DefineOptions(QCommandLineParser& parser) {
  parser.setApplicationDescription(
      QStringLiteral("Kuvo keeps the records of a private health practice: clients, visits,\n"
                     "invoices and printouts, in one database file."));
  parser.addHelpOption();
  parser.addVersionOption();
}

QString HelpText(const QCommandLineParser& parser) {
  QString text = parser.helpText();
  // Qt's help names the program by the path it was started with.
  const int lineEnd = text.indexOf(QLatin1Char('\n'));
  text.replace(0, lineEnd, QStringLiteral("Usage: kuvo [options]"));
  return text + QLatin1String(kHelpEpilogue);
}

// --help and --version are answered before the window system is reached,
// so that both work on a terminal without a display. Qt's own options are
// still in the arguments here and are let through.
std::optional<int> AnswerOnTerminal(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) {
    arguments << QString::fromLocal8Bit(argv[i]);
  }
  QCommandLineParser parser;
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  DefineOptions(parser);
  parser.parse(arguments);
  QTextStream out(stdout);
  if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
    out << HelpText(parser);
    return 0;
  }
  if (parser.isSet(QStringLiteral("version"))) {
    out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion()
        << '\n';
    return 0;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication::setApplicationName(QStringLiteral("Kuvo"));
  QApplication::setApplicationVersion(QStringLiteral(KUVO_VERSION));
  if (const std::optional<int> code = AnswerOnTerminal(argc, argv)) {
    return *code;
  }

  TKuvoApplication app(argc, argv);
  {
    // Qt has taken its own options out; anything else is refused.
    QCommandLineParser parser;
    DefineOptions(parser);
    parser.process(app);
  }
  // The desktop entry kuvo.desktop: window managers match the window to the
  // menu entry and its icon by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("kuvo"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/logo.svg")));
  KuvoStyle::Apply(app);

  TDialogInteraction dialogs;
  SetUserInteraction(&dialogs);
  int code = 0;
  {
    std::unique_ptr<TFormMain> mainForm = StartProgram();
    while (mainForm) {
      mainForm->show();
      code = QApplication::exec();
      if (!mainForm->RestartRequested()) {
        break;
      }
      // A restored backup: the same practice in a new window.
      mainForm = RestartProgram(std::move(mainForm));
    }
  }
  SetUserInteraction(nullptr);
  return code;
}
