/*
 * Checks conversion between the single-byte code page and Unicode: each of the 256 bytes goes to
 * UTF-8 and back unchanged, chosen bytes give their known characters, and UTF-8 text the code page
 * cannot hold, or that is not valid UTF-8, gives an empty optional rather than a partial result.
 */
#include "directory/codepage.h"

#include <gtest/gtest.h>

namespace kalepo {
namespace {

// The 256 bytes include ones the code page leaves undefined, such as 0x81, so the round trip also
// shows that these come back as the same byte.
TEST(CodePage, EveryByteMapsToItsOwnCharacterAndBack) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = Cp1252ToUtf8(all);
    const auto back = Utf8ToCp1252(utf8);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
}

TEST(CodePage, KnownCharacters) {
    EXPECT_EQ(Cp1252ToUnicode(0x80), u'€');
    EXPECT_EQ(Cp1252ToUnicode(0xE9), u'é');
    EXPECT_EQ(Cp1252ToUnicode(0x9C), u'œ');
    EXPECT_EQ(Cp1252ToUnicode(0x81), 0x81); // undefined in the code page, kept as itself
    EXPECT_EQ(Cp1252ToUtf8("Caf\xE9 \x80"), "Café €");
}

TEST(CodePage, RefusesWhatTheCodePageCannotHold) {
    EXPECT_FALSE(Utf8ToCp1252("Ωmega").has_value());
    EXPECT_FALSE(Utf8ToCp1252("日本").has_value());
    EXPECT_FALSE(Utf8ToCp1252("\xC3").has_value()); // cut in the middle of a character
    // 0xFF and 0xFE can never appear in valid UTF-8, so this is refused as malformed input, not as
    // a character the code page lacks.
    EXPECT_FALSE(Utf8ToCp1252("\xFF\xFE").has_value());
    EXPECT_EQ(Utf8ToCp1252("Œuvre à 5 €").value(), "\x8Cuvre \xE0 5 \x80");
}

} // namespace
} // namespace kalepo
