#include "platform/window_placement.h"

namespace kalepo {

NormalRect normalRectangle(const QWidget& window) {
    constexpr Qt::WindowStates kNotNormal =
        Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
    QPoint position = window.pos();
    QSize size = window.size();
    const QRect normal = window.normalGeometry();
    if ((window.windowState() & kNotNormal) && normal.isValid()) {
        // normalGeometry() leaves the frame out of the position as well; put it back with
        // the frame's current offset.
        position = normal.topLeft() - (window.geometry().topLeft() - window.pos());
        size = normal.size();
    }
    return NormalRect(position.x(), position.y(), position.x() + size.width(),
                      position.y() + size.height());
}

void setNormalRectangle(QWidget& window, int left, int top, int right, int bottom) {
    window.setWindowState(window.windowState() &
                          ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    const QSize size = QSize(right - left, bottom - top)
                           .expandedTo(window.minimumSize())
                           .boundedTo(window.maximumSize());
    window.move(left, top);
    window.resize(size);
}

} // namespace kalepo
