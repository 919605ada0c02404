/*
 * Puts every href into one canonical path form. A reference is parsed tolerantly and resolved
 * against the base, and its encoded path is rewritten byte by byte so that each percent escape is
 * decoded and re-encoded the same way. Paths that come out empty or not starting with "/", or that
 * hold a "." or ".." segment, are refused. IsInside then compares such canonical paths as plain
 * string prefixes.
 */
#include "sync/carddav_href.h"

#include <cstring>

namespace kalepo::sync {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // -1 marks a byte that is no hex digit; Canonical checks this before decoding an escape.
    return -1;
}

// RFC 3986's pchar without the percent sign: unreserved, sub-delims, ":" and "@".
bool KeptAsIs(unsigned char c) {
    // The c != 0 test is needed because strchr would otherwise match the string's terminating null
    // and keep a zero byte unencoded.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != 0 && std::strchr("-._~!$&'()*+,;=:@", c) != nullptr);
}

void AppendEncoded(std::string& out, unsigned char c) {
    // Capital digits only, so "%7e" and "%7E" both end up as "%7E" when the byte must stay
    // encoded.
    static const char kDigits[] = "0123456789ABCDEF";
    out += '%';
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
}

std::string Canonical(const QByteArray& encoded) {
    std::string out;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '/') {
            out += '/';
            continue;
        }
        unsigned char byte = static_cast<unsigned char>(c);
        // An escape is decoded only when two hex digits follow it. A lone or broken "%" falls
        // through and, not being kept as is, is written as "%25". For example "%7e" becomes "~",
        // "%41" becomes "A" and "%20" stays "%20".
        if (c == '%' && i + 2 < encoded.size() && HexValue(encoded[i + 1]) >= 0 &&
            HexValue(encoded[i + 2]) >= 0) {
            byte = static_cast<unsigned char>(HexValue(encoded[i + 1]) * 16 +
                                              HexValue(encoded[i + 2]));
            i += 2;
            // A decoded slash is written back encoded so that it never turns into a new path
            // separator.
            if (byte == '/') {
                out += "%2F";
                continue;
            }
        }
        if (KeptAsIs(byte))
            out += static_cast<char>(byte);
        else
            AppendEncoded(out, byte);
    }
    return out;
}

bool HasDotSegment(const std::string& path) {
    // Every segment between slashes is checked, including the empty one after a trailing slash.
    // The loop ends once start passes the end, so "/a/.." yields "", "a" and "..".
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string segment = path.substr(start, end - start);
        if (segment == "." || segment == "..")
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

std::optional<std::string> CanonicalHref(const QUrl& base, const std::string& href) {
    if (href.empty())
        return std::nullopt;
    // TolerantMode accepts hrefs holding raw characters such as spaces. resolved() handles
    // absolute URLs and relative references alike, and only the resulting path is kept.
    const QUrl reference = QUrl::fromEncoded(QByteArray::fromStdString(href), QUrl::TolerantMode);
    if (!reference.isValid())
        return std::nullopt;
    const QUrl resolved = base.resolved(reference);
    std::string path = Canonical(resolved.path(QUrl::FullyEncoded).toUtf8());
    // The check runs on the canonical path, where escaped dots have already been decoded to ".".
    if (path.empty() || path.front() != '/' || HasDotSegment(path))
        return std::nullopt;
    return path;
}

bool IsInside(const std::string& folder, const std::string& path) {
    // The path must be strictly longer, so the folder itself is not inside. With "/ab/" the path
    // "/ab/c.vcf" is inside; the trailing "/" is what keeps "/abc" out.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
}

} // namespace kalepo::sync
