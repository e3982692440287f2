/*
 * Helpers for the e-mail tests. TOwnTempDir points TMPDIR at a folder of the test's own for its
 * lifetime. PdfText extracts PDF text through pdftotext. The Received… readers take apart the JSON
 * the SMTP test server keeps for each message. A fake mail program writes its arguments to a file
 * that RecordedArguments waits for and reads back.
 */
#include "tests/invoice_email/EmailTestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QThread>

// Records whether TMPDIR was set at all, not just its value, so the destructor can unset it
// instead of leaving it empty.
TOwnTempDir::TOwnTempDir()
    : m_old(qgetenv("TMPDIR")), m_hadOld(qEnvironmentVariableIsSet("TMPDIR")) {
  qputenv("TMPDIR", m_folder.Path().toLocal8Bit());
}

TOwnTempDir::~TOwnTempDir() {
  if (m_hadOld) {
    qputenv("TMPDIR", m_old);
  } else {
    qunsetenv("TMPDIR");
  }
}

// The "-" arguments make pdftotext read the PDF from stdin and write its text to stdout. A failure
// or the 60-second timeout is reported with stderr, and whatever stdout held is still returned.
QString PdfText(const QByteArray& pdf) {
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-"), QStringLiteral("-")});
  pdftotext.write(pdf);
  pdftotext.closeWriteChannel();
  const bool done = pdftotext.waitForFinished(60000);
  EXPECT_TRUE(done && pdftotext.exitCode() == 0) << pdftotext.readAllStandardError().toStdString();
  return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

QJsonObject ReceivedHeaders(const QJsonObject& message) {
  return message.value(QStringLiteral("parsed"))
      .toObject()
      .value(QStringLiteral("headers"))
      .toObject();
}

// Parts are indexed from 0. An index out of range gives an empty object.
QJsonObject ReceivedPart(const QJsonObject& message, int index) {
  return message.value(QStringLiteral("parsed"))
      .toObject()
      .value(QStringLiteral("parts"))
      .toArray()
      .at(index)
      .toObject();
}

// The server stores each part's payload as base64.
QByteArray ReceivedPayload(const QJsonObject& message, int index) {
  return QByteArray::fromBase64(
      ReceivedPart(message, index).value(QStringLiteral("payload")).toString().toLatin1());
}

QString ReceivedEnvelope(const QJsonObject& message) {
  QStringList recipients;
  for (const QJsonValue& recipient : message.value(QStringLiteral("to")).toArray()) {
    recipients.append(recipient.toString());
  }
  return recipients.join(QStringLiteral(", "));
}

QString ThunderbirdParameters() {
  return QStringLiteral(
      "-compose "
      "\"to='$recipient',subject='$subjectutf8',body='$bodyutf8',attachment='$attachment'\"");
}

// Each argument is written followed by a NUL into a .tmp file, which is then renamed. The file
// therefore appears under its final name only when complete, and RecordedArguments waits for that
// name.
void WriteFakeMailProgram(const QString& script, const QString& argumentsFile) {
  WriteFile(script, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > "
                                   "\"%1.tmp\"\nmv \"%1.tmp\" \"%1\"\n")
                        .arg(argumentsFile)
                        .toUtf8());
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList RecordedArguments(const QString& argumentsFile) {
  // Polls every 20 ms for up to 10 seconds. If the file never appears, the result is an empty
  // list.
  const QDeadlineTimer deadline(10000);
  while (!QFile::exists(argumentsFile) && !deadline.hasExpired()) {
    QThread::msleep(20);
  }
  QStringList arguments;
  if (!QFile::exists(argumentsFile)) {
    return arguments;
  }
  const QByteArray bytes = ReadFile(argumentsFile);
  for (const QByteArray& argument : bytes.split('\0')) {
    arguments.append(QString::fromUtf8(argument));
  }
  // Splitting "a\0b\0" gives "a", "b" and a trailing empty element, which is removed here. Empty
  // bytes split into one empty element and end as an empty list.
  arguments.removeLast();  // after the last NUL
  return arguments;
}
