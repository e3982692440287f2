/*
 * Checks how stored SMTP settings are read back into a TSmtpSettings, and how the choice between
 * the built-in sender and the external mail program is made. Each test gets a fixture whose
 * TMailTestHome points HOME and the passphrase variable at values of its own, plus a separate
 * temporary folder for settings files. Values are written through TKuvoLocalSettings, with the
 * password passed through EncryptText first. They are then read with ReadSmtpSettings and
 * SendsEmailWithKuvo. The last test hands the result to TSmtpSender against a local test server,
 * which shows that the decrypted password really logs in.
 */
#include "email/MailSettings.h"
#include "foundation/ProtectedText.h"
#include "foundation/Utils.h"
#include "storage/LocalSettings.h"

#include "tests/email/MailTestHome.h"
#include "tests/email/SmtpTestServer.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Gives gtest a UTF-8 std::string to compare and to print when an expectation fails.
std::string S(const QString& text) { return text.toStdString(); }

// Members are built in declaration order and destroyed in reverse. So m_home has already replaced
// HOME and the passphrase when m_folder is made, and it restores them only after m_folder is gone.
class MailSettings : public ::testing::Test {
protected:
  TMailTestHome m_home;
  TTempFolder m_folder;
};

/// A machine without mail settings gets port 25, STARTTLS when offered and
/// no login; reading them does not need the passphrase.
TEST_F(MailSettings, Defaults) {
  // Clears the passphrase that the fixture set, so reading the defaults must work with no
  // passphrase at all. The check on the data folder then shows that no passphrase file was created
  // along the way.
  qunsetenv("KUVO_PASSPHRASE");
  // A path in the fresh temporary folder with nothing stored yet, so every value comes from the
  // defaults.
  TKuvoLocalSettings local(m_folder.Path(QStringLiteral("settings.xml")));
  const TSmtpSettings smtp = ReadSmtpSettings(local);
  EXPECT_EQ(smtp.security, ssStartTls);
  EXPECT_EQ(smtp.serverPort, 25);
  EXPECT_TRUE(smtp.serverName.isEmpty());
  EXPECT_TRUE(smtp.userName.isEmpty());
  EXPECT_TRUE(smtp.password.isEmpty());
  EXPECT_TRUE(smtp.extraTrustedCertificate.isEmpty());
  EXPECT_FALSE(QFile::exists(DataFolder() + QStringLiteral("passphrase")));
  // With no sending method stored at all, the built-in sender is chosen.
  EXPECT_TRUE(SendsEmailWithKuvo(local));
}

/// Every stored value reaches the account; the password is stored
/// protected and comes back in plain text; a security value out of range
/// keeps encryption on; any sending method but "internal" is the mail
/// program.
TEST_F(MailSettings, ReadsStoredAccount) {
  // The blanks and the non-ASCII letter make sure the password survives encryption and the
  // settings file's encoding unchanged.
  const QString password = QStringLiteral("sala sana ä");
  const QString file = m_folder.Path(QStringLiteral("settings.xml"));
  {
    TKuvoLocalSettings local(file);
    local.SetValue(LocalKey::SMTPServerName, QStringLiteral("mail.terapia.fi"));
    local.SetValue(LocalKey::SMTPServerPort, 587);
    // Stored as the number 2, which reads back below as ssTls.
    local.SetValue(LocalKey::SMTPConnectionSecurity, 2);
    local.SetValue(LocalKey::SMTPUserName, QStringLiteral("terapia"));
    // Only the encrypted form is stored; the raw file is then searched for the plain password's
    // UTF-8 bytes.
    local.SetValue(LocalKey::SMTPPassword, EncryptText(password));
    local.SetValue(LocalKey::SMTPSenderName, QStringLiteral("Terapia Äijälä"));
    local.SetValue(LocalKey::SMTPSenderAddress, QStringLiteral("t@terapia.fi"));
    local.SetValue(LocalKey::SMTPBCCAddress, QStringLiteral("arkisto@terapia.fi"));
    local.SetValue(LocalKey::SMTPTrustedCertificate, QStringLiteral("/etc/kuvo/mail.pem"));
    local.SetValue(LocalKey::EmailSendMethod, QStringLiteral("external"));
  }
  EXPECT_FALSE(ReadFile(file).contains(password.toUtf8()));

  TKuvoLocalSettings local(file);
  TSmtpSettings smtp = ReadSmtpSettings(local);
  EXPECT_EQ(smtp.security, ssTls);
  EXPECT_EQ(S(smtp.serverName), "mail.terapia.fi");
  EXPECT_EQ(smtp.serverPort, 587);
  EXPECT_EQ(S(smtp.userName), "terapia");
  EXPECT_EQ(S(smtp.password), S(password));
  EXPECT_EQ(S(smtp.senderName), "Terapia Äijälä");
  EXPECT_EQ(S(smtp.senderAddress), "t@terapia.fi");
  EXPECT_EQ(S(smtp.bccAddress), "arkisto@terapia.fi");
  EXPECT_EQ(S(smtp.extraTrustedCertificate), "/etc/kuvo/mail.pem");
  EXPECT_FALSE(SendsEmailWithKuvo(local));

  // The value 0 gives ssNone. The value 1, out-of-range numbers and text that is not a number all
  // give ssStartTls, so a bad value never turns encryption off.
  const struct {
    const char* stored;
    int security;
  } securities[] = {{"0", ssNone}, {"1", ssStartTls}, {"3", ssStartTls},
                    {"-1", ssStartTls}, {"x", ssStartTls}};
  for (const auto& c : securities) {
    // Stored as text here, unlike the integer above, so the reader must parse string values too.
    local.SetValue(LocalKey::SMTPConnectionSecurity, QString::fromLatin1(c.stored));
    EXPECT_EQ(ReadSmtpSettings(local).security, c.security) << c.stored;
  }
  // The match is exact and case-sensitive. A stored empty string or "Internal" selects the
  // external program, unlike an unset key, which selects the built-in sender as Defaults shows.
  for (const char* method : {"internal", "", "Internal", "external"}) {
    local.SetValue(LocalKey::EmailSendMethod, QString::fromLatin1(method));
    EXPECT_EQ(SendsEmailWithKuvo(local), QByteArray(method) == "internal") << method;
  }
}

/// The decrypted password logs in at a real server that asks for it.
TEST_F(MailSettings, LogsInWithStoredPassword) {
  const QString password = QStringLiteral("sala sana ä");
  // The server demands STARTTLS and accepts both login mechanisms, but only for this user and
  // password. A password still encrypted, or wrongly decrypted, would therefore be refused.
  TSmtpTestServer server({QStringLiteral("--mode"), QStringLiteral("require-starttls"),
                          QStringLiteral("--cert"), TestCertificates().certificate,
                          QStringLiteral("--key"), TestCertificates().key,
                          QStringLiteral("--auth"), QStringLiteral("both"),
                          QStringLiteral("--user"), QStringLiteral("kuvo"),
                          QStringLiteral("--password"), password});
  // Uses the settings file in the fixture's home folder, where the test passphrase is in effect
  // for both encryption and decryption.
  TKuvoLocalSettings local(m_home.SettingsFile());
  // StoreAccount encrypts the password, so the server sees the right one only if ReadSmtpSettings
  // decrypts it.
  TMailTestHome::StoreAccount(local, server.Port(), ssStartTls, QStringLiteral("kuvo"), password);

  const TSmtpSettings smtp = ReadSmtpSettings(local);
  TEmailMessage message = TestEmailMessage(smtp);
  message.recipients = QStringLiteral("m@x.fi");
  // If the login fails, the message and detail are printed to explain why.
  const TSendResult result = TSmtpSender(smtp).Send(message);
  EXPECT_EQ(result.outcome, soSent) << S(result.message) << " (" << S(result.detail) << ")";
  ASSERT_EQ(server.Messages().size(), 1);
  // The server reports the user it accepted under "login".
  EXPECT_EQ(S(server.Messages().constFirst().value(QStringLiteral("login")).toString()), "kuvo");
}

}  // namespace
