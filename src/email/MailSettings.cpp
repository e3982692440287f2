/*
 * Builds the SMTP account from the local settings store, reading each key with its default. It
 * also answers whether mail goes out through the program's own sender. The result is what the SMTP
 * sender is built from.
 */
#include "email/MailSettings.h"

#include "foundation/ProtectedText.h"
#include "storage/LocalSettings.h"

TSmtpSettings ReadSmtpSettings(const TKuvoLocalSettings& settings) {
  TSmtpSettings smtp;
  const int security =
      settings.GetValue(LocalKey::SMTPConnectionSecurity, LocalDefault::SMTPConnectionSecurity);
  // A stored 3 or -1, for example, falls outside ssNone..ssTls and is replaced here rather than
  // passed on to the sender.
  smtp.security = security >= ssNone && security <= ssTls ? security
                                                           : LocalDefault::SMTPConnectionSecurity;
  smtp.serverName = settings.GetValue(LocalKey::SMTPServerName, QString());
  smtp.serverPort = settings.GetValue(LocalKey::SMTPServerPort, LocalDefault::SMTPServerPort);
  smtp.userName = settings.GetValue(LocalKey::SMTPUserName, QString());
  const QString storedPassword = settings.GetValue(LocalKey::SMTPPassword, QString());
  if (!storedPassword.isEmpty()) {
    smtp.password = DecryptText(storedPassword);
  }
  smtp.senderName = settings.GetValue(LocalKey::SMTPSenderName, QString());
  smtp.senderAddress = settings.GetValue(LocalKey::SMTPSenderAddress, QString());
  smtp.bccAddress = settings.GetValue(LocalKey::SMTPBCCAddress, QString());
  smtp.extraTrustedCertificate = settings.GetValue(LocalKey::SMTPTrustedCertificate, QString());
  return smtp;
}

// A missing key reads as the default, so an unset send method gives true.
bool SendsEmailWithKuvo(const TKuvoLocalSettings& settings) {
  return settings.GetValue(LocalKey::EmailSendMethod, LocalDefault::EmailSendMethod) ==
         LocalDefault::EmailSendMethod;
}
