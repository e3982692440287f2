#pragma once

#include <QString>

// The mail server account as the sender needs it. The caller reads it from
// the local settings and decrypts the password right before sending.
struct TSmtpSettings {
  // 0 no security, 1 STARTTLS when the server offers it, 2 TLS from the start.
  int security = 1;
  QString serverName;
  int serverPort = 25;
  // Empty: no login.
  QString userName;
  // The plain password; it is never logged, traced or shown.
  QString password;
  QString senderName;
  QString senderAddress;
  QString bccAddress;
  // A PEM file with one more certificate to trust besides the system's
  // (a practice's own server with a self-signed certificate). Certificates
  // and host names are always verified.
  QString extraTrustedCertificate;
};
