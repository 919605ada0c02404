#pragma once
// The directory and the settings file keep their texts as Windows-1252 bytes; the window shows
// and edits them as QString.

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace kalepo {

// Every byte maps to one character, so any stored title can be shown.
QString FromCodePage(std::string_view bytes);

// Nothing when the text holds a character that the code page cannot hold.
std::optional<std::string> ToCodePage(const QString& text);

} // namespace kalepo
