/*
 * Encrypts and decrypts short setting values with a key that is derived anew on every call.
 * EncryptText and DecryptText both go through RunCfb8. RunCfb8 gets its key and IV from DeriveKey,
 * which takes the passphrase from ProtectedTextPassphrase: the environment, or the passphrase
 * file, created on first use. The passphrase, key, IV and plaintext buffers are wiped with
 * OPENSSL_cleanse after use. Since the IV depends only on the passphrase, equal texts under one
 * passphrase give equal stored forms.
 */
#include "foundation/ProtectedText.h"

#include "foundation/KuvoError.h"
#include "foundation/PrivateFolder.h"
#include "foundation/Utils.h"

#include <QDir>
#include <QFile>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

constexpr int kGeneratedLength = 32;

QString SystemError() {
  return QString::fromLocal8Bit(std::strerror(errno));
}

// 32 characters from "!" to "~", drawn without bias.
QByteArray RandomPassphrase() {
  QByteArray result;
  // Bytes are drawn one at a time until 32 characters have been kept.
  while (result.size() < kGeneratedLength) {
    unsigned char byte = 0;
    if (RAND_bytes(&byte, 1) != 1) {
      throw EKuvoError(QStringLiteral("Could not generate a passphrase"));
    }
    constexpr int kChoices = '~' - '!' + 1;  // 94
    // 256 % 94 is 68, so bytes 188 and above are discarded. Each of the 94 characters then matches
    // exactly two byte values; for example, 0 and 94 both give '!'.
    if (byte < 256 - 256 % kChoices) {
      result.append(static_cast<char>('!' + byte % kChoices));
    }
  }
  return result;
}

QByteArray FirstLine(const QByteArray& data) {
  const qsizetype end = data.indexOf('\n');
  // A CRLF ending gives the same passphrase as LF. Content without any newline is taken whole.
  QByteArray line = end < 0 ? data : data.left(end);
  if (line.endsWith('\r')) {
    line.chop(1);
  }
  return line;
}

QByteArray ReadOrCreatePassphraseFile() {
  const QString folder = DataFolder();
  const QString path = PassphraseFilePath();
  QFile existing(path);
  // Whatever the first line of an existing file holds becomes the passphrase, an empty line
  // included.
  if (existing.open(QIODevice::ReadOnly)) {
    return FirstLine(existing.readAll());
  }
  MakePrivateFolder(folder);
  const QByteArray native = QFile::encodeName(path);
  // O_EXCL makes the create fail if the file appeared after the open above. Only one process
  // creates it, and the other reads its content.
  const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) {
      // Created meanwhile by another copy of the program.
      QFile raced(path);
      if (raced.open(QIODevice::ReadOnly)) {
        return FirstLine(raced.readAll());
      }
    }
    throw EKuvoError(QStringLiteral("Could not create ") + path + QStringLiteral(": ") +
                     SystemError());
  }
  QByteArray passphrase = RandomPassphrase();
  const QByteArray content = passphrase + '\n';
  // A short write or a failed fsync counts as failure. errno is captured before close, because
  // close may change it.
  const bool written =
      ::write(fd, content.constData(), static_cast<size_t>(content.size())) == content.size() &&
      ::fsync(fd) == 0;
  const QString error = SystemError();
  ::close(fd);
  if (!written) {
    ::unlink(native.constData());
    throw EKuvoError(QStringLiteral("Could not write ") + path + QStringLiteral(": ") + error);
  }
  return passphrase;
}

struct TCipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// Key material that is wiped when it goes out of scope.
struct TKeyMaterial {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> key{};
  std::array<unsigned char, 16> iv{};
  TKeyMaterial() = default;
  TKeyMaterial(const TKeyMaterial&) = delete;
  TKeyMaterial& operator=(const TKeyMaterial&) = delete;
  ~TKeyMaterial() {
    OPENSSL_cleanse(key.data(), key.size());
    OPENSSL_cleanse(iv.data(), iv.size());
  }
};

void Fail(const char* what) {
  throw EKuvoError(QStringLiteral("Protected value: ") + QString::fromLatin1(what) +
                   QStringLiteral(" failed"));
}

void DeriveKey(TKeyMaterial& material) {
  QByteArray passphrase = ProtectedTextPassphrase();
  SHA256(reinterpret_cast<const unsigned char*>(passphrase.constData()),
         static_cast<size_t>(passphrase.size()), material.key.data());
  OPENSSL_cleanse(passphrase.data(), static_cast<size_t>(passphrase.size()));

  // The IV is the AES-256 encryption of one zero block under the key. ECB with padding off yields
  // exactly the 16 bytes checked below.
  std::unique_ptr<EVP_CIPHER_CTX, TCipherContextFree> context(EVP_CIPHER_CTX_new());
  const std::array<unsigned char, 16> zero{};
  int length = 0;
  if (!context ||
      EVP_EncryptInit_ex(context.get(), EVP_aes_256_ecb(), nullptr, material.key.data(), nullptr) !=
          1 ||
      EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
      EVP_EncryptUpdate(context.get(), material.iv.data(), &length, zero.data(),
                        static_cast<int>(zero.size())) != 1 ||
      length != 16) {
    Fail("key set-up");
  }
}

QByteArray RunCfb8(const QByteArray& input, bool encrypt) {
  TKeyMaterial material;
  DeriveKey(material);
  std::unique_ptr<EVP_CIPHER_CTX, TCipherContextFree> context(EVP_CIPHER_CTX_new());
  if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_256_cfb8(), nullptr, material.key.data(),
                                    material.iv.data(), encrypt ? 1 : 0) != 1) {
    Fail("cipher set-up");
  }
  // CFB8 keeps the input length and needs no final step, so the buffer is sized to the input.
  // Empty input skips the update and gives an empty result.
  QByteArray output(input.size(), '\0');
  int length = 0;
  if (!input.isEmpty() &&
      EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char*>(output.data()), &length,
                       reinterpret_cast<const unsigned char*>(input.constData()),
                       static_cast<int>(input.size())) != 1) {
    Fail("cipher");
  }
  return output;
}

}  // namespace

QString PassphraseFilePath() {
  return DataFolder() + QStringLiteral("passphrase");
}

QByteArray ProtectedTextPassphrase() {
  const QByteArray fromEnvironment = qgetenv("KUVO_PASSPHRASE");
  if (!fromEnvironment.isEmpty()) {
    return fromEnvironment;
  }
  return ReadOrCreatePassphraseFile();
}

QString EncryptText(const QString& text) {
  QByteArray plain = text.toUtf8();
  const QByteArray cipher = RunCfb8(plain, true);
  OPENSSL_cleanse(plain.data(), static_cast<size_t>(plain.size()));
  // The cipher bytes are stored as Base64 so that the value fits a text setting.
  return QString::fromLatin1(cipher.toBase64());
}

QString DecryptText(const QString& stored) {
  // fromBase64 skips invalid characters by default, and fromUtf8 replaces invalid sequences, so a
  // damaged stored value gives garbled text rather than an error.
  QByteArray plain = RunCfb8(QByteArray::fromBase64(stored.toLatin1()), false);
  const QString text = QString::fromUtf8(plain);
  OPENSSL_cleanse(plain.data(), static_cast<size_t>(plain.size()));
  return text;
}
