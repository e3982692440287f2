#pragma once

#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// A temporary folder of the test's own as the system's (TMPDIR) while the
// object lives, so that the invoice PDFs of tests running side by side
// never meet in the program's private temporary folder.
class TOwnTempDir {
public:
  TOwnTempDir();
  ~TOwnTempDir();
  TOwnTempDir(const TOwnTempDir&) = delete;
  TOwnTempDir& operator=(const TOwnTempDir&) = delete;

private:
  TTempFolder m_folder;
  QByteArray m_old;
  bool m_hadOld;
};

// The text of a PDF file's bytes as pdftotext (poppler-utils) reads it.
QString PdfText(const QByteArray& pdf);

// Parts of a message the test SMTP server received: the decoded headers,
// and the leaf parts (type, filename, decoded payload).
QJsonObject ReceivedHeaders(const QJsonObject& message);
QJsonObject ReceivedPart(const QJsonObject& message, int index);
QByteArray ReceivedPayload(const QJsonObject& message, int index);
// The envelope recipients joined with ", ".
QString ReceivedEnvelope(const QJsonObject& message);

// The parameter template of the settings page's Thunderbird button.
QString ThunderbirdParameters();

// A shell script that stands in for a mail program: it writes its
// arguments, each ended by a NUL byte, to the file and exits.
void WriteFakeMailProgram(const QString& script, const QString& argumentsFile);
// The arguments the fake mail program recorded, waiting up to ten seconds
// for it to run; empty when it did not.
QStringList RecordedArguments(const QString& argumentsFile);
