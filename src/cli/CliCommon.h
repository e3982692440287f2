#pragma once

#include "foundation/UserInteraction.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

class TKuvoDatabase;

// One sub-command of kuvo-cli: its name, a one-line description for the
// usage text, and the function that runs it with the arguments after the
// command name. The function returns the process exit code.
struct TCliCommand {
  const char* name;
  const char* summary;
  std::function<int(const QStringList& arguments)> run;
};

// Standard output and error as UTF-8 text streams.
QTextStream& Out();
QTextStream& Err();

// Adds the "--db PATH" option every database command takes.
void AddDatabaseOption(QCommandLineParser& parser);
// The database path: --db, else the Database local setting's default.
QString DatabasePath(const QCommandLineParser& parser);

// Parses arguments (the command name first) and prints the error and usage
// on failure. False when the command must stop with exit code 2.
bool ParseArguments(QCommandLineParser& parser, const QStringList& arguments);

// Prints messages to standard error and answers every question with No, so
// that a locked database fails instead of waiting for a person.
class TCliInteraction final : public TUserInteraction {
public:
  void ShowMessage(const QString& text) override;
  void ShowErrorBox(const QString& title, const QString& text) override;
  bool AskYesNo(const QString& title, const QString& text) override;
};
