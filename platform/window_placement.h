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

// Where a stored rectangle puts a window on the screens there are now. The size is no larger
// than the available area of the screen the window lands on (a settings file may hold anything,
// and a window far larger than the screen cannot be handled or even made), and no smaller than
// the minimum. The window keeps its left and top when enough of its top edge is on a screen to
// grab it there; otherwise `onScreen` is false and it is centred on the first screen.
struct FittedPlacement {
    QPoint position;
    QSize size;
    bool onScreen = false;
};
FittedPlacement fitPlacement(qint64 left, qint64 top, qint64 right, qint64 bottom,
                             const QSize& minimum, const QSize& maximum,
                             const QList<QRect>& availableAreas);

// Puts the window in the normal state at that rectangle, fitted to the screens as fitPlacement
// says. True when the stored left and top were kept, false when the window had to be centred.
bool setNormalRectangle(QWidget& window, int left, int top, int right, int bottom);

} // namespace kalepo
