#include "foundation/ProtectedText.h"
#include "foundation/Utils.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

std::string S(const QString& text) { return text.toStdString(); }

// Sets an environment variable for the lifetime of the object.
class TEnvironmentGuard {
public:
  TEnvironmentGuard(const char* name, const QByteArray& value)
      : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
    if (value.isNull()) {
      qunsetenv(name);
    } else {
      qputenv(name, value);
    }
  }
  ~TEnvironmentGuard() {
    if (m_had) {
      qputenv(m_name, m_old);
    } else {
      qunsetenv(m_name);
    }
  }
  TEnvironmentGuard(const TEnvironmentGuard&) = delete;
  TEnvironmentGuard& operator=(const TEnvironmentGuard&) = delete;

private:
  const char* m_name;
  bool m_had;
  QByteArray m_old;
};

/// Stored forms computed independently of this code.
TEST(ProtectedText, KnownAnswers) {
  const struct {
    const char* passphrase;
    const char* text;
    const char* stored;
  } cases[] = {
      {"Kuvo-test-key-17c", "salasana", "8gMplD9BMIE="},
      {"Kuvo-test-key-17c", "hello", "6WZyUpw="},
      {"Kuvo-test-key-17c", "Pääsy€ ok", "0Sr+FajNXcpFnFFDdw=="},
      {"another passphrase", "salasana", "WPrLGjvwCzQ="},
      {"Kuvo-test-key-17c", "", ""},
  };
  for (const auto& c : cases) {
    TEnvironmentGuard passphrase("KUVO_PASSPHRASE", c.passphrase);
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(S(EncryptText(text)), c.stored) << c.text;
    EXPECT_EQ(S(EncryptText(text)), c.stored) << "again: " << c.text;
    EXPECT_EQ(S(DecryptText(QString::fromLatin1(c.stored))), c.text);
  }
}

/// Round trips of texts of many lengths and characters; a value made with
/// another passphrase decrypts to something else without an error.
TEST(ProtectedText, RoundTripsAndWrongPassphrase) {
  TEnvironmentGuard passphrase("KUVO_PASSPHRASE", "Kuvo-test-key-17c");
  QString text;
  for (int i = 0; i < 40; ++i) {
    text += QChar(i % 3 == 0 ? 0x00E4 : 0x41 + i);
    const QString stored = EncryptText(text);
    EXPECT_EQ(QByteArray::fromBase64(stored.toLatin1()).size(), text.toUtf8().size());
    EXPECT_EQ(DecryptText(stored), text);
  }
  const QString stored = EncryptText(QStringLiteral("salasana"));
  TEnvironmentGuard other("KUVO_PASSPHRASE", "another passphrase");
  EXPECT_NE(S(DecryptText(stored)), "salasana");
}

/// Without the environment variable the passphrase comes from the data
/// folder's "passphrase" file: created once with 32 printable characters,
/// readable only by the user, and used from then on; a file put there by
/// hand (with its line break) is read as it is.
TEST(ProtectedText, PassphraseFile) {
  TTempFolder home;
  TEnvironmentGuard homeGuard("HOME", QFile::encodeName(home.Path()));
  TEnvironmentGuard passphrase("KUVO_PASSPHRASE", QByteArray());
  const QString path = DataFolder() + QStringLiteral("passphrase");

  const QString stored = EncryptText(QStringLiteral("salasana"));
  const QByteArray created = ReadFile(path);
  ASSERT_EQ(created.size(), 33);
  EXPECT_TRUE(created.endsWith('\n'));
  for (const char c : created.left(32)) {
    EXPECT_TRUE(c >= '!' && c <= '~') << c;
  }
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(ProtectedTextPassphrase(), created.left(32));
  EXPECT_EQ(S(DecryptText(stored)), "salasana");

  WriteFile(path, "Kuvo-test-key-17c\r\n");
  EXPECT_EQ(S(EncryptText(QStringLiteral("salasana"))), "8gMplD9BMIE=");
}

}  // namespace
