/*
 * Implements the per-entry keys of WinZip AES. Derive turns the password and salt into an AES-256
 * key, an HMAC-SHA1 key and a two-byte check, kept in a private state that wipes the AES key when
 * destroyed. Apply produces the counter-mode key stream for any byte range and builds its own
 * cipher context on each call, so blocks at different offsets can be handled out of order.
 * Authenticate and AuthenticationCode share one running HMAC instead: they must see the encrypted
 * data in file order, and the code is taken once at the end.
 */
#include "storage/ZipAes.h"

#include "foundation/KuvoError.h"
#include "foundation/Messages.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kKeySize = 32;  // AES-256
constexpr int kIterations = 1000;
constexpr int kBlock = 16;
// Counter blocks encrypted in one call.
constexpr quint64 kBatch = 4096;

[[noreturn]] void Fail(const QString& detail) {
  throw EKuvoError(Fmt(Msg("rsbackupwritefailed"), {detail}));
}

struct TCipherFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
struct TMacFree {
  void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
};
struct TMacContextFree {
  void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
};

}  // namespace

struct TAesEntryKeys::TState {
  std::array<unsigned char, kKeySize> key{};
  std::array<unsigned char, kAesCheckSize> check{};
  std::unique_ptr<EVP_MAC, TMacFree> macType;
  std::unique_ptr<EVP_MAC_CTX, TMacContextFree> mac;
  ~TState() { OPENSSL_cleanse(key.data(), key.size()); }
};

TAesEntryKeys::TAesEntryKeys(const QByteArray& password) {
  if (RAND_bytes(m_salt.data(), kAesSaltSize) != 1) {
    Fail(QStringLiteral("no random numbers"));
  }
  Derive(password);
}

TAesEntryKeys::TAesEntryKeys(const QByteArray& password, const QByteArray& salt) {
  // A salt shorter than kAesSaltSize fills only its own bytes and leaves the rest of m_salt zero;
  // a longer one is cut.
  std::copy_n(reinterpret_cast<const unsigned char*>(salt.constData()),
              std::min<qsizetype>(salt.size(), kAesSaltSize), m_salt.begin());
  Derive(password);
}

TAesEntryKeys::~TAesEntryKeys() = default;

void TAesEntryKeys::Derive(const QByteArray& password) {
  m_state = std::make_unique<TState>();
  // PBKDF2 yields 66 bytes: bytes 0–31 are the AES key, 32–63 the HMAC key and 64–65 the password
  // check.
  std::array<unsigned char, 2 * kKeySize + kAesCheckSize> keys{};
  if (PKCS5_PBKDF2_HMAC_SHA1(password.constData(), static_cast<int>(password.size()), m_salt.data(),
                             kAesSaltSize, kIterations, static_cast<int>(keys.size()),
                             keys.data()) != 1) {
    Fail(QStringLiteral("key derivation failed"));
  }
  std::copy_n(keys.begin(), kKeySize, m_state->key.begin());
  std::copy_n(keys.begin() + 2 * kKeySize, kAesCheckSize, m_state->check.begin());
  m_state->macType.reset(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
  if (m_state->macType) {
    m_state->mac.reset(EVP_MAC_CTX_new(m_state->macType.get()));
  }
  char digest[] = "SHA1";
  const OSSL_PARAM parameters[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
      OSSL_PARAM_construct_end()};
  const bool ready = m_state->mac && EVP_MAC_init(m_state->mac.get(), keys.data() + kKeySize,
                                                  kKeySize, parameters) == 1;
  // The derived material is wiped before the availability check, so it does not stay on the stack
  // when Fail throws.
  OPENSSL_cleanse(keys.data(), keys.size());
  if (!ready) {
    Fail(QStringLiteral("HMAC-SHA1 is not available"));
  }
}

QByteArray TAesEntryKeys::Header() const {
  return QByteArray(reinterpret_cast<const char*>(m_salt.data()), kAesSaltSize) +
         QByteArray(reinterpret_cast<const char*>(m_state->check.data()), kAesCheckSize);
}

void TAesEntryKeys::Apply(char* data, qsizetype size, quint64 position) const {
  std::unique_ptr<EVP_CIPHER_CTX, TCipherFree> cipher(EVP_CIPHER_CTX_new());
  if (!cipher || EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_ecb(), nullptr, m_state->key.data(),
                                    nullptr) != 1) {
    Fail(QStringLiteral("AES is not available"));
  }
  EVP_CIPHER_CTX_set_padding(cipher.get(), 0);
  // The key stream: the encryptions of the counter values 1, 2, ... as
  // 16-byte little-endian numbers, one per 16 bytes of data.
  auto* bytes = reinterpret_cast<unsigned char*>(data);
  // For position 40 the first counter is 40 / 16 + 1 = 3, and the first 8 bytes of its key-stream
  // block are skipped.
  quint64 counter = position / kBlock + 1;
  size_t skip = position % kBlock;
  std::vector<unsigned char> counters;
  std::vector<unsigned char> stream;
  qsizetype done = 0;
  while (done < size) {
    // Counts the blocks still to cover, including the skipped bytes: 30 bytes at position 40 need
    // (30 + 8 + 15) / 16 = 3 blocks. Each pass is capped at kBatch.
    const quint64 needed = (static_cast<quint64>(size - done) + skip + kBlock - 1) / kBlock;
    const quint64 blocks = std::min(needed, kBatch);
    // Zero filling leaves bytes 8 to 15 of every counter block zero; only the low 8 bytes are
    // written.
    counters.assign(blocks * kBlock, 0);
    for (quint64 block = 0; block < blocks; ++block) {
      quint64 value = counter + block;
      for (int byte = 0; byte < 8; ++byte) {
        counters[block * kBlock + static_cast<quint64>(byte)] =
            static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
      }
    }
    stream.resize(counters.size());
    int length = 0;
    if (EVP_EncryptUpdate(cipher.get(), stream.data(), &length, counters.data(),
                          static_cast<int>(counters.size())) != 1) {
      Fail(QStringLiteral("AES failed"));
    }
    // In that example the 48 stream bytes minus the 8 skipped give 40 available, of which 30 are
    // used. Later passes start on a block boundary, so skip is reset to 0.
    const auto available = static_cast<qsizetype>(stream.size() - skip);
    const qsizetype count = std::min(available, size - done);
    for (qsizetype i = 0; i < count; ++i) {
      bytes[done + i] ^= stream[skip + static_cast<size_t>(i)];
    }
    done += count;
    counter += blocks;
    skip = 0;
  }
}

void TAesEntryKeys::Authenticate(const char* data, qsizetype size) {
  if (EVP_MAC_update(m_state->mac.get(), reinterpret_cast<const unsigned char*>(data),
                     static_cast<size_t>(size)) != 1) {
    Fail(QStringLiteral("HMAC failed"));
  }
}

QByteArray TAesEntryKeys::AuthenticationCode() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> code{};
  size_t length = 0;
  if (EVP_MAC_final(m_state->mac.get(), code.data(), &length, code.size()) != 1) {
    Fail(QStringLiteral("HMAC failed"));
  }
  // The HMAC-SHA1 result is 20 bytes, and only its first kAesAuthSize are returned. The MAC is
  // finalised here, so this is taken once, after every Authenticate call.
  return QByteArray(reinterpret_cast<const char*>(code.data()), kAesAuthSize);
}
