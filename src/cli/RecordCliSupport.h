#pragma once

// Shared pieces of the record commands (clients, visits, attachments).

#include "cli/CliCommon.h"
#include "foundation/DateTime.h"
#include "foundation/KuvoError.h"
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

// True for a date as yyyy-mm-dd with an optional time, and for the empty
// date ("" or "-").
bool IsDateText(const QString& text);

// The date of a "yyyy-mm-dd" option; no date when the option is not given.
// Raises EKuvoError for text that is not a date.
TDateTime DateOption(const QCommandLineParser& parser, const QString& option);

// A positive record ID from an argument; raises EKuvoError otherwise.
int ParseId(const QString& text, const QString& what);

// Raises EKuvoError naming the field and its value ("Invalid value for
// gender: 7"), with the reason when one is given.
[[noreturn]] void RefuseFieldValue(const QString& name, const QString& value,
                                   const QString& reason = QString());

// A further check of one field's value; false refuses it.
using TFieldValueCheck = std::function<bool(const QString& name, const QString& value)>;

// Checks "field=value" arguments against a record's logged fields before
// anything is written: unknown names and "deleted" are refused, integers
// must be numbers, dates real dates as yyyy-mm-dd (with an optional time)
// or empty, and check (when given) accepts the rest.
template <typename TData>
void CheckFieldArguments(const QStringList& assignments,
                         std::span<const TLoggedField<TData>> fields,
                         const TFieldValueCheck& check = {}) {
  TData scratch;
  ApplyFieldArguments(assignments, [&](const QString& name, const QString& value) {
    const TLoggedField<TData>* field = FindLoggedField<TData>(fields, name);
    if (!field || name == QLatin1String("deleted")) {
      return false;
    }
    if (std::holds_alternative<TDateTime TData::*>(field->member) && !IsDateText(value)) {
      RefuseFieldValue(name, value, QStringLiteral("not a date (yyyy-mm-dd)"));
    }
    try {
      SetLoggedFieldFromText(scratch, *field, value);
    } catch (const std::exception& e) {
      RefuseFieldValue(name, value, ExceptionText(e));
    }
    if (check && !check(name, value)) {
      RefuseFieldValue(name, value);
    }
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
