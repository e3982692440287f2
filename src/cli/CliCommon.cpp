#include "cli/CliCommon.h"

#include "foundation/Utils.h"

#include <cstdio>

QTextStream& Out() {
  static QTextStream stream(stdout);
  return stream;
}

QTextStream& Err() {
  static QTextStream stream(stderr);
  return stream;
}

void AddDatabaseOption(QCommandLineParser& parser) {
  parser.addOption(QCommandLineOption(QStringLiteral("db"),
                                      QStringLiteral("The database file (default: %1kuvo.db).")
                                          .arg(DataFolder()),
                                      QStringLiteral("PATH")));
}

QString DatabasePath(const QCommandLineParser& parser) {
  const QString path = parser.value(QStringLiteral("db"));
  return path.isEmpty() ? DataFolder() + QStringLiteral("kuvo.db") : path;
}

bool ParseArguments(QCommandLineParser& parser, const QStringList& arguments) {
  parser.addHelpOption();
  if (!parser.parse(arguments)) {
    Err() << parser.errorText() << '\n' << parser.helpText();
    Err().flush();
    return false;
  }
  if (parser.isSet(QStringLiteral("help"))) {
    Out() << parser.helpText();
    Out().flush();
    return false;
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

bool TCliInteraction::AskYesNo(const QString& title, const QString& text) {
  Err() << title << ": " << text << " -> No\n";
  Err().flush();
  return false;
}
