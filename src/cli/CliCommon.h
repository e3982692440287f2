#pragma once

#include "foundation/UserInteraction.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>

class TKuvoDatabase;
class TPractice;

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

// Adds the options every command on a practice takes: "--db PATH" (the
// database file; default the settings' Database, else kuvo.db in the data
// folder) and "--settings PATH" (the settings file; default settings.xml in
// the data folder).
void AddDatabaseOption(QCommandLineParser& parser);

// A practice opened for a command, as the program opens it; false when it
// could not be opened (the reason has been printed). *practice is its
// database.
class TCliPractice {
public:
  TCliPractice();
  explicit TCliPractice(std::unique_ptr<TPractice> practice);
  TCliPractice(TCliPractice&&) noexcept;
  TCliPractice& operator=(TCliPractice&&) noexcept;
  ~TCliPractice();

  explicit operator bool() const { return m_practice != nullptr; }
  TKuvoDatabase& operator*() const;
  TPractice& Practice() const { return *m_practice; }

private:
  std::unique_ptr<TPractice> m_practice;
};

// How a command opens its practice.
struct TCliOpenMode {
  // A missing database file is created (db-status --create); every other
  // command refuses it.
  bool createDatabase = false;
  // Only the data folder, the settings and the language: the database is
  // not opened (a restore, which replaces it).
  bool settingsOnly = false;
};
// Opens the practice of the --db and --settings options: the settings'
// language and translation, the database created (only when the mode
// allows) or upgraded with the start-up messages on standard error, the
// migration and the maintenance. The settings file is never written unless
// the command itself needs it (a backup).
TCliPractice OpenCliPractice(const QCommandLineParser& parser, TCliOpenMode mode = {});

// The command's help. Qt's help text names the program by the path it was
// started with; the usage line names the command instead:
// "Usage: kuvo-cli print [options] FILE".
QString HelpText(const QCommandLineParser& parser, const QString& command);

// Parses arguments (the command name first) and prints the error and usage
// on failure. False when the command must stop with exit code 2. --help
// prints the command's help and ends the process with exit code 0.
bool ParseArguments(QCommandLineParser& parser, const QStringList& arguments);

// Prints messages to standard error and answers every question with No, so
// that a locked database fails instead of waiting for a person.
class TCliInteraction final : public TUserInteraction {
public:
  void ShowMessage(const QString& text) override;
  void ShowErrorBox(const QString& title, const QString& text) override;
  bool AskYesNo(const QString& title, const QString& text) override;
  void ShowProgress(const QString& text) override;
};
