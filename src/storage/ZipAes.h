#pragma once

// The WinZip AES encryption of ZIP entries (AES-256): the keys are derived
// from the password and a salt of the entry (PBKDF2 with HMAC-SHA1, 1000
// rounds), the data is encrypted in counter mode with a little-endian
// counter starting at 1, and an HMAC-SHA1 of the encrypted data, cut to 10
// bytes, follows it. Before the data stand the salt and a two-byte check of
// the password.

#include <QByteArray>

#include <array>
#include <memory>

inline constexpr int kAesSaltSize = 16;
inline constexpr int kAesCheckSize = 2;
inline constexpr int kAesAuthSize = 10;
// Salt and password check before the data.
inline constexpr int kAesHeaderSize = kAesSaltSize + kAesCheckSize;

// The keys of one entry. Raises EKuvoError (rsbackupwritefailed) when the
// crypto library fails.
class TAesEntryKeys {
public:
  // New keys with a random salt.
  explicit TAesEntryKeys(const QByteArray& password);
  // The keys of an entry whose salt is known.
  TAesEntryKeys(const QByteArray& password, const QByteArray& salt);
  ~TAesEntryKeys();
  TAesEntryKeys(const TAesEntryKeys&) = delete;
  TAesEntryKeys& operator=(const TAesEntryKeys&) = delete;

  // Salt followed by the password check, as written before the data.
  QByteArray Header() const;

  // Encrypts or decrypts (the same in counter mode) data that stands at the
  // position within the entry's encrypted data. Safe to call from several
  // threads at once.
  void Apply(char* data, qsizetype size, quint64 position) const;

  // Streams the encrypted data through the authentication code, in order.
  void Authenticate(const char* data, qsizetype size);
  // The 10-byte code over everything authenticated so far.
  QByteArray AuthenticationCode();

private:
  struct TState;
  void Derive(const QByteArray& password);

  std::array<unsigned char, kAesSaltSize> m_salt{};
  std::unique_ptr<TState> m_state;
};
