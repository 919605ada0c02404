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
    if (hash.size() >= crypto_pwhash_STRBYTES)
        return false; // not a hash: libsodium reads at most that many bytes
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
                            crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    return QString::fromLatin1(hash);
}

} // namespace kalepo
