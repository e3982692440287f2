#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// Certificates made for the test run with the openssl tool: one for
// 127.0.0.1 and one for another host name, each self-signed.
struct TTestCertificates {
  QString certificate;  // subject and IP address 127.0.0.1
  QString key;
  QString otherCertificate;  // for mail.example.invalid
  QString otherKey;
};
const TTestCertificates& TestCertificates();

// tests/email/smtp_test_server.py (aiosmtpd) on 127.0.0.1 and a free port,
// started with the given options and killed when the object goes.
class TSmtpTestServer {
public:
  explicit TSmtpTestServer(const QStringList& options);
  ~TSmtpTestServer();
  TSmtpTestServer(const TSmtpTestServer&) = delete;
  TSmtpTestServer& operator=(const TSmtpTestServer&) = delete;

  int Port() const { return m_port; }

  // Every log entry so far, in order.
  QList<QJsonObject> Log() const;
  // The commands received, as "VERB argument".
  QStringList Commands() const;
  // The accepted messages.
  QList<QJsonObject> Messages() const;
  // Waits up to ten seconds until the server has seen the client go.
  bool WaitUntilClosed() const;

private:
  QTemporaryDir m_folder;
  QProcess m_process;
  int m_port = 0;
};
