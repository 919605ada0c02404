#include "access/access_password.h"

#include "platform/code_page_text.h"

#include <sodium.h>

#include <QByteArrayView>

#include <algorithm>
#include <optional>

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

// The cost this program hashes with: libsodium's own choice for a check at start.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr std::size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

// A check costs what the stored value says. Values written with other costs (by a build on an
// older or newer libsodium, whose interactive limits may differ) are checked as they are, but a
// value whose costs were edited (t=4294967295, a huge m=) would keep the start busy for minutes
// or run it out of memory: costs beyond these are refused without hashing. The memory is in KiB,
// as the hash writes it.
constexpr unsigned long long kLeastMemoryKiB = crypto_pwhash_MEMLIMIT_MIN / 1024;
constexpr unsigned long long kMostMemoryKiB = 1024 * 1024; // 1 GiB
constexpr unsigned long long kLeastPasses = crypto_pwhash_OPSLIMIT_MIN;
constexpr unsigned long long kMostPasses = 10;

// A decimal number as libsodium writes one: digits without a leading zero, few enough that it
// cannot overflow. Nothing otherwise.
std::optional<unsigned long long> WrittenDecimal(QByteArrayView digits) {
    if (digits.isEmpty() || digits.size() > 10 || (digits.size() > 1 && digits.front() == '0'))
        return std::nullopt;
    unsigned long long value = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned long long>(digit - '0');
    }
    return value;
}

// Salt and hash: unpadded base64, as libsodium writes them.
bool IsWrittenBase64(QByteArrayView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '+' || c == '/';
    });
}

// Whether the stored value is a hash of the form this program writes, with costs a check can
// afford: "$argon2id$v=19$m=<KiB>,t=<passes>,p=1$<salt>$<hash>", no longer than libsodium reads.
bool IsCheckableHash(const QByteArray& stored) {
    static constexpr QByteArrayView kHead = "$argon2id$v=19$m=";
    if (stored.size() >= static_cast<qsizetype>(crypto_pwhash_STRBYTES) ||
        !stored.startsWith(kHead))
        return false;
    const QByteArrayView rest = QByteArrayView(stored).sliced(kHead.size());
    const qsizetype passesAt = rest.indexOf(",t=");
    const qsizetype lanesAt = rest.indexOf(",p=1$");
    if (passesAt < 0 || lanesAt < passesAt)
        return false;
    const std::optional<unsigned long long> memory = WrittenDecimal(rest.first(passesAt));
    const std::optional<unsigned long long> passes =
        WrittenDecimal(rest.sliced(passesAt + 3, lanesAt - passesAt - 3));
    if (!memory || !passes || *memory < kLeastMemoryKiB || *memory > kMostMemoryKiB ||
        *passes < kLeastPasses || *passes > kMostPasses)
        return false;
    const QByteArrayView saltAndHash = rest.sliced(lanesAt + 5);
    const qsizetype split = saltAndHash.indexOf('$');
    return split >= 0 && IsWrittenBase64(saltAndHash.first(split)) &&
           IsWrittenBase64(saltAndHash.sliced(split + 1));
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
    if (!IsCheckableHash(hash))
        return false; // damaged: costs no check can afford, or not a hash at all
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
