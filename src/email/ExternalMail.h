#pragma once

#include <QString>
#include <QStringList>

// The values an external mail program's arguments can name.
struct TExternalMailValues {
  QString recipient;
  QString subject;
  QString body;
  QString attachmentPath;
};

// The argument template cut into arguments: blanks, tabs and line breaks
// separate them outside quotes; a double or single quote runs to the next
// quote of the same kind; an argument that begins and ends with the same
// quote character loses those two quotes.
QStringList SplitCommandArguments(const QString& parameterTemplate);

// The arguments of the mail program: the template split first, then in each
// argument the first "$recipient", "$subjectutf8", "$subject", "$bodyutf8",
// "$body" and "$attachment" of the template's own text replaced, in that
// order. A value never adds, removes or splits an argument, and a name
// inside a value is not replaced again.
QStringList ExternalMailArguments(const QString& parameterTemplate,
                                  const TExternalMailValues& values);

// Starts the mail program with those arguments, without a shell and without
// waiting for it. An empty command shows "Sähköpostin lähetyskomentoa ei ole
// määritelty. Tarkista asetukset." and returns false; a program that cannot
// be started raises EKuvoError. True when the program was started.
bool StartExternalMailProgram(const QString& command, const QString& parameterTemplate,
                              const TExternalMailValues& values);
