#include "platform/code_page_text.h"

#include "directory/codepage.h"

#include <QList>

#include <algorithm>

namespace kalepo {

QString FromCodePage(std::string_view bytes) {
    // The code page is Latin-1 but for the bytes 0x80 to 0x9F: most titles convert in one go.
    const bool latin1 = std::none_of(bytes.begin(), bytes.end(), [](char byte) {
        const auto value = static_cast<unsigned char>(byte);
        return value >= 0x80 && value <= 0x9F;
    });
    if (latin1)
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes)
        *out++ = QChar(Cp1252ToUnicode(static_cast<unsigned char>(byte)));
    return text;
}

std::optional<std::string> ToCodePage(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    // Code points, not UTF-16 units: a surrogate pair must be refused as one character.
    for (const char32_t character : text.toUcs4()) {
        const std::optional<unsigned char> byte = UnicodeToCp1252(character);
        if (!byte)
            return std::nullopt;
        bytes.push_back(static_cast<char>(*byte));
    }
    return bytes;
}

} // namespace kalepo
