#include "mainwindow/beside_placement.h"

#include <algorithm>

namespace kalepo {

namespace {

constexpr int kGap = 8;

// The coordinate that puts a span of `length` starting at `wanted` inside [low, high]: the low
// end wins when the span is longer than the range.
int Inside(int wanted, int length, int low, int high) {
    return std::max(low, std::min(wanted, high - length + 1));
}

} // namespace

QPoint PlaceBeside(const QRect& window, const QSize& size, const QRect& screen) {
    const int w = size.width();
    const int h = size.height();
    const int besideY = Inside(window.top(), h, screen.top(), screen.bottom());
    const int aboveBelowX = Inside(window.left(), w, screen.left(), screen.right());
    if (window.right() + kGap + w <= screen.right())
        return {window.right() + 1 + kGap, besideY};
    if (window.left() - kGap - w >= screen.left())
        return {window.left() - kGap - w, besideY};
    if (window.bottom() + kGap + h <= screen.bottom())
        return {aboveBelowX, window.bottom() + 1 + kGap};
    if (window.top() - kGap - h >= screen.top())
        return {aboveBelowX, window.top() - kGap - h};
    const QRect visible =
        window.intersected(screen).isEmpty() ? screen : window.intersected(screen);
    return {Inside(visible.left() + kGap, w, screen.left(), screen.right()),
            Inside(visible.bottom() - kGap - h + 1, h, screen.top(), screen.bottom())};
}

} // namespace kalepo
