#include "platform/code_page_text.h"

#include "directory/codepage.h"

#include <QList>

namespace kalepo {

QString FromCodePage(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char byte : bytes)
        text.append(QChar(Cp1252ToUnicode(static_cast<unsigned char>(byte))));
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
