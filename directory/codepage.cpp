/*
 * Converts between Windows-1252 bytes and Unicode, one character at a time. Bytes 0x80..0x9F go
 * through the 32-entry table; every other byte is the code point of the same value. The UTF-8
 * functions run each character through these, using AppendUtf8 and NextUtf8.
 */
#include "codepage.h"

#include "utf8.h"

#include <array>

namespace kalepo {

namespace {

// 0x80..0x9F; the undefined bytes 81, 8D, 8F, 90 and 9D keep their own value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char16_t Cp1252ToUnicode(unsigned char byte) {
    // Only this range differs from Latin-1: 0x80 is table index 0, U+20AC.
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

std::optional<unsigned char> UnicodeToCp1252(char32_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<unsigned char>(character);
    // A linear search of 32 entries: U+2026 is at index 5, so it gives 0x85.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == character)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char b : bytes)
        AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(b)));
    return out;
}

std::optional<std::string> Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto c = NextUtf8(utf8, pos);
        // A single bad sequence or unmappable character fails the whole text; nothing partial is
        // returned.
        if (!c)
            return std::nullopt;
        const auto byte = UnicodeToCp1252(*c);
        if (!byte)
            return std::nullopt;
        out += static_cast<char>(*byte);
    }
    return out;
}

} // namespace kalepo
