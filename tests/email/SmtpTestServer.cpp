/*
 * Runs a Python SMTP server as a child process for tests and reads back what it recorded. The
 * constructor starts the script with a JSON-lines log path inside a private temporary folder, then
 * reads the port the script prints as its first stdout line. Log re-reads that whole file on every
 * call, and Commands, Messages and WaitUntilClosed each filter its entries, so they can be called
 * at any time while the process runs. TestCertificates creates two self-signed certificates with
 * the openssl tool once per process, for servers started with TLS options.
 */
#include "tests/email/SmtpTestServer.h"

#include "tests/support/TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Debian's interpreter, which has python3-aiosmtpd; a "python3" earlier on
// the PATH may not.
const QString kPython = QStringLiteral("/usr/bin/python3");

// Runs "openssl req" to write a self-signed P-256 certificate with an unencrypted key (-nodes),
// valid for two days, carrying the given common name and subjectAltName. A timeout or a nonzero
// exit is a non-fatal test failure that reports openssl's stderr.
void MakeCertificate(const QString& name, const QString& altName, const QString& certificate,
                     const QString& key) {
  QProcess openssl;
  openssl.start(
      QStringLiteral("openssl"),
      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
       QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate, QStringLiteral("-days"),
       QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + name,
       QStringLiteral("-addext"), QStringLiteral("subjectAltName=") + altName});
  // waitForFinished also returns false if openssl could not be started, so done covers both a
  // missing tool and the 60 s timeout.
  const bool done = openssl.waitForFinished(60000);
  EXPECT_TRUE(done && openssl.exitCode() == 0) << openssl.readAllStandardError().toStdString();
}

}  // namespace

// Both statics are initialised on the first call only, so the openssl runs happen once per test
// program. The folder is declared first, so it is built before the certificates and outlives them,
// keeping the files until exit.
const TTestCertificates& TestCertificates() {
  static QTemporaryDir folder;
  static const TTestCertificates certificates = [] {
    TTestCertificates made;
    made.certificate = folder.filePath(QStringLiteral("server.pem"));
    made.key = folder.filePath(QStringLiteral("server.key"));
    made.otherCertificate = folder.filePath(QStringLiteral("other.pem"));
    made.otherKey = folder.filePath(QStringLiteral("other.key"));
    MakeCertificate(QStringLiteral("127.0.0.1"), QStringLiteral("IP:127.0.0.1"), made.certificate,
                    made.key);
    MakeCertificate(QStringLiteral("mail.example.invalid"),
                    QStringLiteral("DNS:mail.example.invalid"), made.otherCertificate,
                    made.otherKey);
    return made;
  }();
  return certificates;
}

TSmtpTestServer::TSmtpTestServer(const QStringList& options) {
  const QString script = SourceDir() + QStringLiteral("/tests/email/smtp_test_server.py");
  // Separate channels keep stdout limited to the script's port line, while stderr is kept for the
  // failure message below.
  m_process.setProcessChannelMode(QProcess::SeparateChannels);
  m_process.start(kPython, QStringList{script, QStringLiteral("--log"),
                                       m_folder.filePath(QStringLiteral("log.jsonl"))} +
                               options);
  QByteArray output;
  // Polls every 100 ms for up to 20 s and stops at the first newline or when the process exits.
  // For example, output "PORT 2525\n" gives mid(5) = "2525\n", which trims to 2525.
  const QDeadlineTimer deadline(20000);
  while (!output.contains('\n') && !deadline.hasExpired() &&
         m_process.state() != QProcess::NotRunning) {
    m_process.waitForReadyRead(100);
    output += m_process.readAllStandardOutput();
  }
  if (output.startsWith("PORT ")) {
    m_port = output.mid(5).trimmed().toInt();
  }
  // With no "PORT " line, or text that toInt cannot read (it gives 0), m_port stays 0. The object
  // is still built, and Port() returns 0.
  if (m_port <= 0) {
    ADD_FAILURE() << "the test SMTP server did not start: " << output.toStdString()
                  << m_process.readAllStandardError().toStdString();
  }
}

TSmtpTestServer::~TSmtpTestServer() {
  // The body runs before the members are destroyed, so the process is killed and reaped before
  // m_folder deletes the log it writes to.
  m_process.kill();
  m_process.waitForFinished(5000);
}

// A missing log file gives an empty list. Blank lines are skipped, and a line that is not a JSON
// object, such as a half-written last line, becomes an empty QJsonObject.
QList<QJsonObject> TSmtpTestServer::Log() const {
  QFile file(m_folder.filePath(QStringLiteral("log.jsonl")));
  QList<QJsonObject> entries;
  if (!file.open(QIODevice::ReadOnly)) {
    return entries;
  }
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (!line.trimmed().isEmpty()) {
      entries.append(QJsonDocument::fromJson(line).object());
    }
  }
  return entries;
}

QStringList TSmtpTestServer::Commands() const {
  QStringList commands;
  for (const QJsonObject& entry : Log()) {
    if (entry.contains(QStringLiteral("command"))) {
      const QString argument = entry.value(QStringLiteral("arg")).toString();
      // Trimming drops the separator when arg is empty, so a bare command stays as its verb alone.
      // Command "MAIL" with arg "FROM:<a>" gives "MAIL FROM:<a>".
      commands.append(
          (entry.value(QStringLiteral("command")).toString() + QLatin1Char(' ') + argument)
              .trimmed());
    }
  }
  return commands;
}

QList<QJsonObject> TSmtpTestServer::Messages() const {
  QList<QJsonObject> messages;
  for (const QJsonObject& entry : Log()) {
    if (entry.contains(QStringLiteral("message"))) {
      messages.append(entry.value(QStringLiteral("message")).toObject());
    }
  }
  return messages;
}

// Re-reads the log every 20 ms until an entry has event "closed", and returns false after 10 s. It
// sleeps the calling thread without processing Qt events.
bool TSmtpTestServer::WaitUntilClosed() const {
  const QDeadlineTimer deadline(10000);
  while (!deadline.hasExpired()) {
    for (const QJsonObject& entry : Log()) {
      if (entry.value(QStringLiteral("event")).toString() == QLatin1String("closed")) {
        return true;
      }
    }
    QThread::msleep(20);
  }
  return false;
}
