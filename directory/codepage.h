#pragma once
// The Windows-1252 code page of the stored files. All 256 byte values map one to one to
// Unicode (the five bytes the code page leaves undefined map to the C1 controls of the same
// value), so every stored byte survives a trip through the window and back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kalepo {

char16_t Cp1252ToUnicode(unsigned char byte);

// The byte for a character, or nothing when the code page cannot hold it.
std::optional<unsigned char> UnicodeToCp1252(char32_t character);

// Code-page bytes as UTF-8 text.
std::string Cp1252ToUtf8(std::string_view bytes);

// UTF-8 text as code-page bytes; nothing when the text is not valid UTF-8 or holds a
// character that the code page cannot hold.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);

} // namespace kalepo
