#pragma once

#include <QString>

// Protected setting values (the mail account password in the local
// settings file): AES-256 in 8-bit cipher feedback mode, the key the SHA-256
// digest of the installation's passphrase, the initial vector the key's
// encryption of a zero block, the result in standard Base64. Equal texts
// give equal stored forms; the stored form has the text's UTF-8 length.
//
// The passphrase is a setting of the installation, never part of the
// program: the environment variable KUVO_PASSPHRASE when it is set and not
// empty, else the file "passphrase" in DataFolder() (its first line). When
// neither exists, the file is created at first use with 32 random printable
// characters, readable only by the user. Raises EKuvoError when the file
// can be neither read nor created.
QString EncryptText(const QString& text);
// Decrypting a value made with another passphrase yields meaningless text;
// no error is reported.
QString DecryptText(const QString& stored);

// The passphrase as the two functions find it (creating the file when
// needed).
QByteArray ProtectedTextPassphrase();

// The passphrase file in the data folder (whether or not it exists).
QString PassphraseFilePath();
