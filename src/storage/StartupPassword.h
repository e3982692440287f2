#pragma once

#include <QString>

class TKuvoLocalSettings;

// The start-up password of the local settings (key Password). The stored
// value is an Argon2id hash in libsodium's text form ("$argon2id$v=19$...",
// salt and parameters included); the password itself is never stored.
// Settings files of earlier versions hold the password as it was typed:
// such a value is compared as it stands and replaced by a hash at the next
// change.

// The stored form of a password: a salted Argon2id hash with libsodium's
// interactive limits. Raises EKuvoError when hashing fails (out of memory).
QString HashPassword(const QString& password);

// Whether a stored value is a hash made by HashPassword (rather than a
// password kept in the clear by an earlier version).
bool IsPasswordHash(const QString& stored);

// Whether the entry is the password the stored value protects: the hash is
// verified, a value in the clear is compared exactly. An empty stored value
// means no password and accepts any entry.
bool PasswordMatches(const QString& stored, const QString& entry);

// Whether the program asks for a password at start.
bool PasswordIsSet(const TKuvoLocalSettings& settings);
// PasswordMatches on the stored Password value.
bool CheckPassword(const TKuvoLocalSettings& settings, const QString& entry);
// Stores the new password hashed; an empty password removes the protection.
// The settings file is written at the next flush.
void StorePassword(TKuvoLocalSettings& settings, const QString& password);
