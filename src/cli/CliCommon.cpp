/*
 * Shared plumbing for the kuvo-cli commands: the output streams, the --db and --settings options,
 * parsing with built-in help, opening a practice, and a user interaction that never waits. A
 * command adds its options, calls ParseArguments, then OpenCliPractice with the values of those
 * options. The TCliPractice it gets owns the TPractice and hands out its database through
 * operator*.
 */
#include "cli/CliCommon.h"

#include "foundation/Utils.h"
#include "storage/Practice.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

QTextStream& Out() {
  // A function-local static is created on the first call and shared by every later caller, so all
  // output goes through one buffered stream.
  static QTextStream stream(stdout);
  return stream;
}

QTextStream& Err() {
  static QTextStream stream(stderr);
  return stream;
}

void AddDatabaseOption(QCommandLineParser& parser) {
  parser.addOption(QCommandLineOption(
      QStringLiteral("db"),
      QStringLiteral("The database file (default: the settings file's Database, else %1kuvo.db).")
          .arg(DataFolder()),
      QStringLiteral("PATH")));
  parser.addOption(QCommandLineOption(
      QStringLiteral("settings"),
      QStringLiteral("The settings file (default: %1settings.xml).").arg(DataFolder()),
      QStringLiteral("PATH")));
}

// These are defaulted here, where TPractice is a complete type, because a unique_ptr to it can
// only be destroyed or move-assigned where the full type is known.
TCliPractice::TCliPractice() = default;
TCliPractice::TCliPractice(std::unique_ptr<TPractice> practice) : m_practice(std::move(practice)) {}
TCliPractice::TCliPractice(TCliPractice&&) noexcept = default;
TCliPractice& TCliPractice::operator=(TCliPractice&&) noexcept = default;
TCliPractice::~TCliPractice() = default;

// Valid only when operator bool is true; an empty TCliPractice holds no practice.
TKuvoDatabase& TCliPractice::operator*() const {
  return m_practice->Database();
}

TCliPractice OpenCliPractice(const QCommandLineParser& parser, TCliOpenMode mode) {
  TPracticeOptions options;
  options.databaseFile = parser.value(QStringLiteral("db"));
  options.settingsFile = parser.value(QStringLiteral("settings"));
  // The data folder is not created and the settings are not written on close. The header says the
  // settings file is written only when the command itself needs it.
  options.createDataFolder = false;
  options.createDatabase = mode.createDatabase;
  options.writeSettingsOnClose = false;
  auto practice = std::make_unique<TPractice>(std::move(options));
  // On failure the new TPractice is destroyed here, and the caller gets an empty result.
  if (!(mode.settingsOnly ? practice->OpenSettings() : practice->Open())) {
    return TCliPractice();
  }
  return TCliPractice(std::move(practice));
}

QString HelpText(const QCommandLineParser& parser, const QString& command) {
  QString text = parser.helpText();
  const QString started = QStringLiteral("Usage: ") + QCoreApplication::arguments().constFirst();
  // The replacement happens only when the help starts with the exact start path; otherwise the
  // text is returned unchanged.
  if (text.startsWith(started)) {
    text.replace(0, started.size(), QStringLiteral("Usage: ") + command);
  }
  return text;
}

bool ParseArguments(QCommandLineParser& parser, const QStringList& arguments) {
  // Adding --help here gives every command the option without defining it itself.
  parser.addHelpOption();
  if (!parser.parse(arguments)) {
    Err() << parser.errorText() << '\n' << HelpText(parser, arguments.constFirst());
    Err().flush();
    return false;
  }
  if (parser.isSet(QStringLiteral("help"))) {
    // Asked-for help is a success, as with Qt's own showHelp().
    Out() << HelpText(parser, arguments.constFirst());
    Out().flush();
    // Help ends the process right here, so callers see only a parse failure (false) or success
    // (true).
    std::exit(0);
  }
  return true;
}

void TCliInteraction::ShowMessage(const QString& text) {
  Err() << text << '\n';
  Err().flush();
}

void TCliInteraction::ShowErrorBox(const QString& title, const QString& text) {
  Err() << title << ": " << text << '\n';
  Err().flush();
}

void TCliInteraction::ShowProgress(const QString& text) {
  // Empty progress text prints nothing, so no blank lines appear.
  if (!text.isEmpty()) {
    Err() << text << '\n';
    Err().flush();
  }
}

bool TCliInteraction::AskYesNo(const QString& title, const QString& text) {
  // The question is logged with its forced answer, so the output shows why an operation stopped.
  Err() << title << ": " << text << " -> No\n";
  Err().flush();
  return false;
}
