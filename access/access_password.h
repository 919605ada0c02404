#pragma once
// The access password as the settings file keeps it ([User] "PW"): a salted slow hash
// (libsodium's crypto_pwhash_str, Argon2id with the interactive limits, about a tenth of a
// second and 64 MiB per check), never the password itself. Values written by earlier versions,
// the password's character codes in decimal ("979899" for abc), are still accepted; the next
// change of password replaces them with a hash.
//
// A hash is checked at the costs it was written with, so one written by a build on another
// libsodium (whose interactive limits may differ) still opens the program; costs no check can
// afford (more than 1 GiB of memory, more than 10 passes, more than one lane) make the value
// damaged.
//
// Passwords are compared exactly: case and leading or trailing spaces count.

#include <QString>

#include <optional>

namespace kalepo {

// The earlier stored form: each character's code in the Windows-1252 code page, in decimal,
// joined ("é" is 233). Nothing when a character has no code there.
std::optional<QString> LegacyPasswordCode(const QString& password);

// Whether the typed text is the password the stored value stands for. An empty stored value
// means no password: only the empty text matches it. A value in neither form, or a hash whose
// costs are beyond the bounds above, matches nothing and is refused without hashing.
bool PasswordMatches(const QString& typed, const QString& stored);

// The value to store for a new password: empty for the empty password (no protection), the hash
// otherwise. Nothing when the hash could not be made (memory exhausted).
std::optional<QString> StoredPassword(const QString& password);

} // namespace kalepo
