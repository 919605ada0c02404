/*
 * Maps a file name's bytes to text and back: valid UTF-8 is decoded, and any other byte becomes
 * one lone surrogate above U+DC00 that PathBytes turns back into that byte.
 */
#include "platform/path_text.h"

#include "directory/utf8.h"

namespace kalepo {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

} // namespace

QString PathText(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t at = 0; at < bytes.size();) {
        if (const std::optional<char32_t> code = NextUtf8(bytes, at)) {
            text += QString::fromUcs4(&*code, 1);
        } else {
            // A byte that starts no valid sequence is kept alone and the walk steps on by one
            // byte: 0xE9 becomes U+DCE9.
            text += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at])));
            ++at;
        }
    }
    return text;
}

std::string PathBytes(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            AppendUtf8(bytes, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            bytes += static_cast<char>(unit - kEscapeBase);
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}

} // namespace kalepo
