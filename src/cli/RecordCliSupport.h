#pragma once

// Shared pieces of the record commands (clients, visits, attachments).

#include "cli/CliCommon.h"
#include "foundation/DateTime.h"
#include "records/ChangeLog.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <span>
#include <vector>

class TKuvoDatabase;

// Opens the practice of --db and --settings (see OpenCliPractice); false,
// with the reason printed, when it cannot be used. A database file that
// does not exist is refused.
inline TCliPractice OpenCliDatabase(const QCommandLineParser& parser) {
  return OpenCliPractice(parser);
}

// Runs the body and turns an error into its text on standard error and exit
// code 1.
int RunGuarded(const std::function<int()>& body);

// Applies "field=value" arguments through the setter, which takes a log
// name ("lastname") and the value in the change log's text form and returns
// false for a name it does not know. Raises EKuvoError for a malformed
// argument or an unknown field.
void ApplyFieldArguments(const QStringList& assignments,
                         const std::function<bool(const QString&, const QString&)>& setter);

// A value on one output line: backslashes, line breaks and tabs written as
// \\, \n, \r and \t.
QString OneLine(const QString& text);

// An option with a value name, or a flag when value is null.
QCommandLineOption CliOption(const char* name, const char* description,
                             const char* value = nullptr);

// The date of a "yyyy-mm-dd" option; no date when the option is not given.
// Raises EKuvoError for text that is not a date.
TDateTime DateOption(const QCommandLineParser& parser, const QString& option);

// A positive record ID from an argument; raises EKuvoError otherwise.
int ParseId(const QString& text, const QString& what);

// Checks "field=value" arguments against a record's logged fields before
// anything is written: unknown names, "deleted" and integers that are not
// numbers raise EKuvoError.
template <typename TData>
void CheckFieldArguments(const QStringList& assignments,
                         std::span<const TLoggedField<TData>> fields) {
  TData scratch;
  ApplyFieldArguments(assignments, [&](const QString& name, const QString& value) {
    const TLoggedField<TData>* field = FindLoggedField<TData>(fields, name);
    if (!field || name == QLatin1String("deleted")) {
      return false;
    }
    SetLoggedFieldFromText(scratch, *field, value);
    return true;
  });
}

// "name: value" lines for every logged field, in log order; long picture
// data is shown by its length.
template <typename TData>
void PrintLoggedFields(const TData& data, std::span<const TLoggedField<TData>> fields) {
  for (const TLoggedField<TData>& field : fields) {
    QString value = LoggedFieldText(data, field);
    if (value.size() > 200) {
      value = QStringLiteral("(") + QString::number(value.size()) + QStringLiteral(" characters)");
    }
    Out() << field.logName << ": " << OneLine(value) << '\n';
  }
}

// The entries of a change history, newest first: the date of each entry
// (the database's UTC time) and its changed fields.
void PrintChangeEntries(const std::vector<TChangeEntry>& entries);
