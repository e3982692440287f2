/*
 * Sets HOME and the passphrase variable to values of the test's own for an object's lifetime, and
 * writes a test server's account into settings. The constructor saves the previous values before
 * overwriting them. m_hadPassphrase separates an unset passphrase from an empty one, so the
 * destructor can unset it again rather than leave it empty.
 */
#include "tests/email/MailTestHome.h"

#include "foundation/ProtectedText.h"
#include "storage/LocalSettings.h"
#include "tests/email/SmtpTestServer.h"

TMailTestHome::TMailTestHome()
    : m_oldHome(qgetenv("HOME")),
      m_oldPassphrase(qgetenv("KUVO_PASSPHRASE")),
      m_hadPassphrase(qEnvironmentVariableIsSet("KUVO_PASSPHRASE")) {
  // m_home is a member and so exists before the body runs; its path is ready when HOME is pointed
  // at it.
  qputenv("HOME", m_home.Path().toLocal8Bit());
  qputenv("KUVO_PASSPHRASE", "passphrase of the mail tests");
}

TMailTestHome::~TMailTestHome() {
  qputenv("HOME", m_oldHome);
  if (m_hadPassphrase) {
    qputenv("KUVO_PASSPHRASE", m_oldPassphrase);
  } else {
    qunsetenv("KUVO_PASSPHRASE");
  }
}

QString TMailTestHome::SettingsFile() const { return m_home.Path(QStringLiteral("settings.xml")); }

void TMailTestHome::StoreAccount(TKuvoLocalSettings& settings, int port, int security,
                                 const QString& user, const QString& password) {
  settings.SetValue(LocalKey::SMTPServerName, QStringLiteral("127.0.0.1"));
  settings.SetValue(LocalKey::SMTPServerPort, port);
  settings.SetValue(LocalKey::SMTPConnectionSecurity, security);
  settings.SetValue(LocalKey::SMTPUserName, user);
  // An empty password stays empty instead of being encrypted, so an account without a login reads
  // back with no password.
  settings.SetValue(LocalKey::SMTPPassword, password.isEmpty() ? QString() : EncryptText(password));
  settings.SetValue(LocalKey::SMTPSenderName, QStringLiteral("Terapia Äijälä"));
  settings.SetValue(LocalKey::SMTPSenderAddress, QStringLiteral("t@terapia.fi"));
  settings.SetValue(LocalKey::SMTPTrustedCertificate, TestCertificates().certificate);
}
