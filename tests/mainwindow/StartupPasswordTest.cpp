// The start-up password as the local settings keep it: an Argon2id hash,
// with values of earlier versions (the password in the clear) still
// accepted until the next change.

#include "storage/LocalSettings.h"
#include "storage/StartupPassword.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

/// A stored hash is salted, never holds the password, and accepts exactly
/// the password it was made from (case, blanks and non-ASCII matter).
TEST(StartupPassword, HashAcceptsOnlyItsPassword) {
  const QString password = QStringLiteral("Kesä 2024!");
  const QString hash = HashPassword(password);
  EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$"))) << hash.toStdString();
  EXPECT_TRUE(IsPasswordHash(hash));
  EXPECT_FALSE(hash.contains(password));
  EXPECT_NE(HashPassword(password), hash) << "same salt twice";

  const struct {
    const char* entry;
    bool accepted;
  } cases[] = {{"Kesä 2024!", true},
               {"kesä 2024!", false},
               {"Kesa 2024!", false},
               {"Kesä 2024! ", false},
               {"", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(PasswordMatches(hash, QString::fromUtf8(c.entry)), c.accepted) << c.entry;
  }
}

/// A value written by an earlier version is the password itself and is
/// compared as it stands; an empty value means no password.
TEST(StartupPassword, ClearValuesAndNoPassword) {
  EXPECT_FALSE(IsPasswordHash(QStringLiteral("salainen")));
  EXPECT_TRUE(PasswordMatches(QStringLiteral("salainen"), QStringLiteral("salainen")));
  EXPECT_FALSE(PasswordMatches(QStringLiteral("salainen"), QStringLiteral("Salainen")));
  // A clear value that merely looks like the start of a hash is still a
  // clear value.
  EXPECT_TRUE(PasswordMatches(QStringLiteral("$argon2id$"), QStringLiteral("$argon2id$")));
  EXPECT_TRUE(PasswordMatches(QString(), QStringLiteral("anything")));
}

/// Storing keeps only the hash in the settings file; an empty password
/// removes the protection.
TEST(StartupPassword, StoredInTheSettingsFile) {
  TTempFolder folder;
  const QString file = folder.Path(QStringLiteral("settings.xml"));
  {
    TKuvoLocalSettings settings(file);
    EXPECT_FALSE(PasswordIsSet(settings));
    StorePassword(settings, QStringLiteral("s4lainen"));
  }
  EXPECT_FALSE(ReadFile(file).contains("s4lainen"));
  TKuvoLocalSettings settings(file);
  EXPECT_TRUE(PasswordIsSet(settings));
  EXPECT_TRUE(CheckPassword(settings, QStringLiteral("s4lainen")));
  EXPECT_FALSE(CheckPassword(settings, QStringLiteral("väärä")));
  StorePassword(settings, QString());
  EXPECT_FALSE(PasswordIsSet(settings));
  EXPECT_TRUE(CheckPassword(settings, QStringLiteral("väärä")));
}

}  // namespace
