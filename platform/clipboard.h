#pragma once
// The system clipboard, plain text only.

#include <QClipboard>
#include <QString>

namespace kalepo {

// Replaces the whole content of the clipboard with the text, as plain text and nothing else.
// False when the clipboard could not be taken: the platform has none, or another program kept
// it, so that it does not hold the text afterwards. The platform gives no error for a refused
// clipboard, so the text is read back: only a clipboard that now holds exactly our text counts
// as taken.
bool PutTextOnClipboard(const QString& text, QClipboard::Mode mode = QClipboard::Clipboard);

} // namespace kalepo
