#pragma once
// The lines of a multi-line memo as it shows them.

#include <QStringList>

class QPlainTextEdit;

namespace kalepo {

// One item per line on screen: a paragraph the memo wraps because it is wider than the memo
// gives one item per wrapped piece, and a text ending in a line break ends with an empty item.
// An empty memo gives one empty item.
QStringList ScreenLines(const QPlainTextEdit& memo);

} // namespace kalepo
