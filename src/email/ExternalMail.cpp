/*
 * Builds the argument list for an external mail program and starts it. SplitCommandArguments first
 * cuts the user's parameter template into arguments. ExternalMailArguments then fills the $ names
 * in each one, keeping template text and inserted values as separate pieces so that a value is
 * never searched again. StartExternalMailProgram passes the list straight to QProcess, with no
 * shell, and does not wait.
 */
#include "email/ExternalMail.h"

#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"

#include <QProcess>

#include <utility>
#include <vector>

namespace {

bool IsQuote(QChar c) {
  return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

bool IsSeparator(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
         c == QLatin1Char('\n');
}

// "$subject" in the system's 8-bit character set: what cannot be written in
// it is lost the way the conversion loses it.
QString EightBit(const QString& text) {
  return QString::fromLocal8Bit(text.toLocal8Bit());
}

// An argument as pieces of template text and inserted values; only the
// template's pieces are searched for names.
struct TPiece {
  QString text;
  // True for an inserted value, which ReplaceFirst skips; false for template text still open to
  // replacement.
  bool value;
};

// Only the first occurrence found in template pieces is replaced, so a second "$recipient" in one
// argument stays literal. The after piece is inserted first, so index i still points at the value
// when the before piece goes in ahead of it; empty pieces add nothing when joined.
void ReplaceFirst(std::vector<TPiece>& pieces, const QString& name, const QString& value) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].value) {
      continue;
    }
    const qsizetype at = pieces[i].text.indexOf(name);
    if (at < 0) {
      continue;
    }
    const QString before = pieces[i].text.left(at);
    const QString after = pieces[i].text.mid(at + name.size());
    pieces[i] = {value, true};
    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(i) + 1, {after, false});
    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(i), {before, false});
    return;
  }
}

}  // namespace

QStringList SplitCommandArguments(const QString& parameterTemplate) {
  QStringList arguments;
  QString current;
  bool inArgument = false;
  QChar quote;
  for (const QChar c : parameterTemplate) {
    // Inside a quote everything, separators included, is copied up to the matching quote; a quote
    // left open runs to the end of the template.
    if (!quote.isNull()) {
      current += c;
      if (c == quote) {
        quote = QChar();
      }
      continue;
    }
    if (IsSeparator(c)) {
      if (inArgument) {
        arguments.append(current);
        current.clear();
        inArgument = false;
      }
      continue;
    }
    inArgument = true;
    current += c;
    // The opening quote stays in the argument; it is removed below only when the argument also
    // ends with it.
    if (IsQuote(c)) {
      quote = c;
    }
  }
  if (inArgument) {
    arguments.append(current);
  }
  for (QString& argument : arguments) {
    // Only quotes at both ends go: "a b" in quotes gives a b, while --to="a b" keeps its quotes.
    if (argument.size() >= 2 && IsQuote(argument.front()) && argument.back() == argument.front()) {
      argument = argument.mid(1, argument.size() - 2);
    }
  }
  return arguments;
}

QStringList ExternalMailArguments(const QString& parameterTemplate,
                                  const TExternalMailValues& values) {
  // The longer names go first: "$subject" is the beginning of "$subjectutf8".
  const std::pair<QString, QString> replacements[] = {
      {QStringLiteral("$recipient"), values.recipient},
      {QStringLiteral("$subjectutf8"), values.subject},
      {QStringLiteral("$subject"), EightBit(values.subject)},
      {QStringLiteral("$bodyutf8"), values.body},
      {QStringLiteral("$body"), EightBit(values.body)},
      {QStringLiteral("$attachment"), values.attachmentPath},
  };
  QStringList arguments;
  for (const QString& argument : SplitCommandArguments(parameterTemplate)) {
    // Each argument starts as one template piece, so a value with blanks or quotes stays inside
    // this one argument.
    std::vector<TPiece> pieces{{argument, false}};
    for (const auto& [name, value] : replacements) {
      ReplaceFirst(pieces, name, value);
    }
    QString expanded;
    for (const TPiece& piece : pieces) {
      expanded += piece.text;
    }
    arguments.append(expanded);
  }
  return arguments;
}

bool StartExternalMailProgram(const QString& command, const QString& parameterTemplate,
                              const TExternalMailValues& values) {
  if (command.isEmpty()) {
    ShowMessage(Msg("rsemailsendcommandnotdefined"));
    return false;
  }
  QProcess process;
  process.setProgram(command);
  process.setArguments(ExternalMailArguments(parameterTemplate, values));
  // Standard input is the null device, so a program that reads it gets end of input at once.
  process.setStandardInputFile(QProcess::nullDevice());
  // startDetached lets the program outlive this QProcess, which is destroyed on return.
  if (!process.startDetached()) {
    throw EKuvoError(Fmt(Msg("rsemailprogramstartfailed"), {command, process.errorString()}));
  }
  return true;
}
