#pragma once
// Where a tool window such as the find dialog opens: beside the main window, so that it never
// hides the entry a search shows, and always inside the screen the main window is on.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace kalepo {

// The top-left corner for a window of `size` beside `window` (its frame), within `screen` (the
// available area of the main window's screen). To the right when it fits there, else to the
// left, else below, else above, at a small gap. With no room on any side (a window filling the
// screen) it goes into the bottom-left corner of the window's part of the screen, over the
// tree, away from the fields on the window's right. Its top edge follows the window's top when
// beside it, its left edge the window's left when above or below it, moved inside the screen.
QPoint PlaceBeside(const QRect& window, const QSize& size, const QRect& screen);

} // namespace kalepo
