#include "access/access_password.h"

#include "platform/code_page_text.h"

#include <sodium.h>

#include <algorithm>

namespace kalepo {

namespace {

bool SodiumReady() {
    static const bool ready = ::sodium_init() >= 0;
    return ready;
}

bool IsLegacyCode(const QString& stored) {
    return std::all_of(stored.begin(), stored.end(),
                       [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The cost this program hashes with. A check costs what the stored value says, so a value
// whose costs were edited (t=4294967295, a huge m=) would keep the start busy for minutes or
// for ever: only the costs this program writes are checked at all.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr std::size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

// Whether the stored value is a hash as this program writes it: Argon2id, version 19, its own
// costs ("$argon2id$v=19$m=65536,t=2,p=1$", then salt and hash), and no longer than libsodium
// reads.
bool IsWrittenHashForm(const QByteArray& stored) {
    static const QByteArray written =
        QByteArrayLiteral("$argon2id$v=19$m=") +
        QByteArray::number(static_cast<qulonglong>(kMemLimit / 1024)) +
        ",t=" + QByteArray::number(kOpsLimit) + ",p=1$";
    return stored.size() < static_cast<qsizetype>(crypto_pwhash_STRBYTES) &&
           stored.startsWith(written);
}

} // namespace

std::optional<QString> LegacyPasswordCode(const QString& password) {
    const std::optional<std::string> bytes = ToCodePage(password);
    if (!bytes)
        return std::nullopt;
    QString code;
    for (const char byte : *bytes)
        code += QString::number(static_cast<unsigned char>(byte));
    return code;
}

bool PasswordMatches(const QString& typed, const QString& stored) {
    if (stored.isEmpty())
        return typed.isEmpty();
    if (IsLegacyCode(stored))
        return LegacyPasswordCode(typed) == stored;
    if (!SodiumReady())
        return false;
    const QByteArray hash = stored.toLatin1();
    if (!IsWrittenHashForm(hash))
        return false; // damaged: costs this program never writes, or not a hash at all
    const QByteArray password = typed.toUtf8();
    return ::crypto_pwhash_str_verify(hash.constData(), password.constData(),
                                      static_cast<unsigned long long>(password.size())) == 0;
}

std::optional<QString> StoredPassword(const QString& password) {
    if (password.isEmpty())
        return QString();
    if (!SodiumReady())
        return std::nullopt;
    char hash[crypto_pwhash_STRBYTES];
    const QByteArray bytes = password.toUtf8();
    if (::crypto_pwhash_str(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                            kOpsLimit, kMemLimit) != 0)
        return std::nullopt;
    return QString::fromLatin1(hash);
}

} // namespace kalepo
