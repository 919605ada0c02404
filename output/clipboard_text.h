#pragma once
// The text "&Export Presse Papier" puts on the clipboard for the entry on screen.

#include "output/shown_entry.h"

#include <QString>

namespace kalepo {

// The text without its trailing characters of code 32 or below (spaces, tabs, line breaks and
// other control characters); nothing is removed at the start.
QString RightTrimmed(const QString& text);

// One block of text with CR LF line ends: the title as it stands, the six fields, the whole
// address and the whole notes right-trimmed, with their labels; no line break after the notes.
QString ClipboardText(const ShownEntry& entry);

} // namespace kalepo
