#pragma once
// UTF-8, one code point at a time: what the code page's conversions and the vCard files share.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kalepo {

// Appends a code point as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// Decodes one UTF-8 character at `pos` and advances past it; nothing for a malformed sequence
// (cut short, overlong, a surrogate or beyond U+10FFFF), and then `pos` does not move.
std::optional<char32_t> NextUtf8(std::string_view s, std::size_t& pos);

} // namespace kalepo
