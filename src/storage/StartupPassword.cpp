/*
 * Keeps the start-up password as an Argon2id hash. HashPassword makes the stored form,
 * IsPasswordHash tells it apart from a value kept in the clear, and PasswordMatches checks an
 * entry against either kind. The settings functions read and write the Password key through these,
 * and an empty or absent value means no password is asked.
 */
#include "storage/StartupPassword.h"

#include "foundation/KuvoError.h"
#include "storage/LocalSettings.h"

#include <QRegularExpression>

#include <sodium.h>

#include <array>

namespace {

void InitSodium() {
  // Safe to call more than once; fails only when no random source exists.
  if (sodium_init() < 0) {
    throw EKuvoError(QStringLiteral("Failed to initialise the password library"));
  }
}

}  // namespace

QString HashPassword(const QString& password) {
  InitSodium();
  const QByteArray bytes = password.toUtf8();
  std::array<char, crypto_pwhash_STRBYTES> hash{};
  if (crypto_pwhash_str(
          hash.data(), bytes.constData(), static_cast<unsigned long long>(bytes.size()),
          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    throw EKuvoError(QStringLiteral("Failed to hash the password"));
  }
  return QString::fromLatin1(hash.data());
}

bool IsPasswordHash(const QString& stored) {
  // libsodium's form: $argon2id$v=19$m=<kib>,t=<passes>,p=<lanes>$<salt>$<hash>,
  // salt and hash in Base64 without padding.
  static const QRegularExpression form(QStringLiteral(
      "^\\$argon2id\\$v=\\d+\\$m=\\d+,t=\\d+,p=\\d+\\$[A-Za-z0-9+/]+\\$[A-Za-z0-9+/]+$"));
  // The hash buffer holds the text and its terminating zero, so text made by HashPassword is
  // always shorter than crypto_pwhash_STRBYTES; a longer value is taken as kept in the clear.
  return stored.size() < static_cast<qsizetype>(crypto_pwhash_STRBYTES) &&
         form.match(stored).hasMatch();
}

bool PasswordMatches(const QString& stored, const QString& entry) {
  // An empty stored value, which is also what an absent key reads as, means no password, so every
  // entry passes.
  if (stored.isEmpty()) {
    return true;
  }
  if (!IsPasswordHash(stored)) {
    return stored == entry;
  }
  InitSodium();
  const QByteArray hash = stored.toLatin1();
  const QByteArray bytes = entry.toUtf8();
  return crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                  static_cast<unsigned long long>(bytes.size())) == 0;
}

bool PasswordIsSet(const TKuvoLocalSettings& settings) {
  return !settings.GetValue(LocalKey::Password, QString()).isEmpty();
}

bool CheckPassword(const TKuvoLocalSettings& settings, const QString& entry) {
  return PasswordMatches(settings.GetValue(LocalKey::Password, QString()), entry);
}

void StorePassword(TKuvoLocalSettings& settings, const QString& password) {
  // Removing the key rather than storing an empty value makes PasswordIsSet return false.
  if (password.isEmpty()) {
    settings.DeleteValue(LocalKey::Password);
  } else {
    settings.SetValue(LocalKey::Password, HashPassword(password));
  }
}
