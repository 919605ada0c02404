#pragma once
// A window's normal rectangle: where it stands and how big it is when neither maximised nor
// minimised, as left, top, right and bottom with right and bottom just past the window
// (right = left + width), the way the settings file keeps them.
//
// Here left and top are the position of the window with its frame (QWidget::pos(), move())
// and the width and height are those of the window without its frame (QWidget::resize()).
// Some desktops draw no frame and some tell its size only once the window is on screen, so
// this is the pair that puts a window back exactly as it was, run after run.

#include <QWidget>

namespace kalepo {

class NormalRect {
public:
    constexpr NormalRect() = default;
    constexpr NormalRect(int left, int top, int right, int bottom)
        : left_(left), top_(top), right_(right), bottom_(bottom) {}

    constexpr int left() const { return left_; }
    constexpr int top() const { return top_; }
    constexpr int right() const { return right_; }   // left + width
    constexpr int bottom() const { return bottom_; } // top + height
    constexpr int width() const { return right_ - left_; }
    constexpr int height() const { return bottom_ - top_; }

    constexpr bool operator==(const NormalRect&) const = default;

private:
    int left_ = 0;
    int top_ = 0;
    int right_ = 0;
    int bottom_ = 0;
};

// The rectangle the window has in the normal state, also while it is maximised or minimised.
NormalRect normalRectangle(const QWidget& window);

// Puts the window in the normal state at that rectangle; a rectangle smaller than the window's
// minimum size (or larger than its maximum) takes that size, from the same left and top.
void setNormalRectangle(QWidget& window, int left, int top, int right, int bottom);

} // namespace kalepo
