/*
 * Helpers shared by the CLI commands: they parse IDs, dates and FIELD=VALUE arguments, raising
 * EKuvoError on bad input, and write values and change history to standard output one per line.
 * RunGuarded wraps a command's body so that any such exception becomes a message on standard error
 * and exit code 1.
 */
#include "cli/RecordCliSupport.h"

#include "foundation/KuvoError.h"

#include <QDir>
#include <QFileInfo>

int RunGuarded(const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    // Standard output is flushed before the error is written so that lines already printed come
    // out ahead of the message.
    Out().flush();
    Err() << ExceptionText(e) << '\n';
    Err().flush();
    return 1;
  }
}

void ApplyFieldArguments(const QStringList& assignments,
                         const std::function<bool(const QString&, const QString&)>& setter) {
  for (const QString& assignment : assignments) {
    const qsizetype equals = assignment.indexOf(QLatin1Char('='));
    // -1 means there is no '=' and 0 means an empty field name; both are malformed. The value is
    // everything after the first '=', untrimmed, so "Reason= a=b" sets reason to " a=b".
    if (equals <= 0) {
      throw EKuvoError(QStringLiteral("Expected FIELD=VALUE: ") + assignment);
    }
    const QString name = assignment.left(equals).trimmed().toLower();
    if (!setter(name, assignment.mid(equals + 1))) {
      throw EKuvoError(QStringLiteral("Unknown field: ") + assignment.left(equals));
    }
  }
}

QString OneLine(const QString& text) {
  QString line = text;
  // Backslashes are doubled first so that the escapes added below stay distinct from real
  // backslashes: a literal backslash-n becomes \\n, while a line break becomes \n.
  line.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
  line.replace(QLatin1Char('\n'), QLatin1String("\\n"));
  line.replace(QLatin1Char('\r'), QLatin1String("\\r"));
  line.replace(QLatin1Char('\t'), QLatin1String("\\t"));
  return line;
}

int ParseId(const QString& text, const QString& what) {
  bool ok = false;
  const int id = text.toInt(&ok);
  // Empty text, zero and negative numbers are all refused.
  if (!ok || id < 1) {
    throw EKuvoError(QStringLiteral("Not a valid ") + what + QStringLiteral(" ID: ") + text);
  }
  return id;
}

void PrintChangeEntries(const std::vector<TChangeEntry>& entries) {
  for (const TChangeEntry& entry : entries) {
    Out() << "change: " << DateToDb(entry.Date()) << '\n';
    QString readError;
    const std::vector<TChangeElement> elements = entry.ReadableElements(readError);
    // An entry that is partly unreadable still prints the elements it did yield, after the note.
    if (!readError.isEmpty()) {
      Out() << "  (unreadable entry: " << readError << ")\n";
    }
    for (const TChangeElement& element : elements) {
      Out() << "  " << element.name << ": " << OneLine(element.oldValue) << " --> "
            << OneLine(element.newValue) << '\n';
    }
  }
}

QCommandLineOption CliOption(const char* name, const char* description, const char* value) {
  return value ? QCommandLineOption(QLatin1String(name), QLatin1String(description),
                                    QLatin1String(value))
               : QCommandLineOption(QLatin1String(name), QLatin1String(description));
}

TDateTime DateOption(const QCommandLineParser& parser, const QString& option) {
  if (!parser.isSet(option)) {
    return TDateTime();
  }
  const TDateTime date = DbToDate(parser.value(option));
  if (!IsDateSet(date)) {
    throw EKuvoError(QStringLiteral("Not a date (yyyy-mm-dd): ") + parser.value(option));
  }
  return date;
}

bool IsDateText(const QString& text) {
  const QString trimmed = text.trimmed();
  return trimmed.isEmpty() || trimmed == QLatin1String("-") || IsDateSet(DbToDate(trimmed));
}

void RefuseFieldValue(const QString& name, const QString& value, const QString& reason) {
  QString text = QStringLiteral("Invalid value for ") + name + QStringLiteral(": ") + value;
  if (!reason.isEmpty()) {
    text += QStringLiteral(" (") + reason + QLatin1Char(')');
  }
  throw EKuvoError(text);
}
