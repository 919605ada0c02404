#pragma once
// A file's name is bytes; the window keeps it as text. Qt's own conversion turns bytes that are
// not UTF-8 (a name written under a Latin-1 system, "caf\xE9.kxt") into U+FFFD and cannot give
// them back, so such a file could be named but never opened. Here each byte that is not part of
// valid UTF-8 becomes the lone surrogate U+DC80 + (byte - 0x80), which no real name holds, and
// comes back as that byte: every name the system can open survives the round trip.

#include <QString>

#include <string>
#include <string_view>

namespace kalepo {

QString PathText(std::string_view bytes);
std::string PathBytes(const QString& text);

} // namespace kalepo
