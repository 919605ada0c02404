#include "platform/window_placement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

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

namespace {

// Whether enough of a window's top edge lies in the area to grab the window there.
bool GripIn(const QRect& area, qint64 left, qint64 top, qint64 width) {
    const qint64 gripRight = left + std::min<qint64>(width, 100);
    const qint64 seenWidth =
        std::min<qint64>(gripRight, qint64(area.right()) + 1) - std::max<qint64>(left, area.left());
    const qint64 seenHeight =
        std::min<qint64>(top + 30, qint64(area.bottom()) + 1) - std::max<qint64>(top, area.top());
    return seenWidth >= 40 && seenHeight >= 10;
}

QSize FittedSize(qint64 width, qint64 height, const QSize& minimum, const QSize& maximum,
                 const QRect& area) {
    // The screen bounds the size first and the minimum has the last word: a window below its
    // minimum size cannot be laid out.
    auto fit = [](qint64 wanted, int screen, int least, int most) {
        const qint64 bound = std::min<qint64>(most, screen);
        return static_cast<int>(std::max<qint64>(std::min(wanted, bound), least));
    };
    return {fit(width, area.width(), minimum.width(), maximum.width()),
            fit(height, area.height(), minimum.height(), maximum.height())};
}

} // namespace

FittedPlacement fitPlacement(qint64 left, qint64 top, qint64 right, qint64 bottom,
                             const QSize& minimum, const QSize& maximum,
                             const QList<QRect>& availableAreas) {
    const qint64 width = right - left;
    const qint64 height = bottom - top;
    for (const QRect& area : availableAreas) {
        if (GripIn(area, left, top, std::max<qint64>(width, minimum.width()))) {
            // Within a screen's coordinates, so the position fits an int.
            return {QPoint(static_cast<int>(left), static_cast<int>(top)),
                    FittedSize(width, height, minimum, maximum, area), true};
        }
    }
    const QRect area = availableAreas.isEmpty() ? QRect(0, 0, 640, 480) : availableAreas.front();
    const QSize size = FittedSize(width, height, minimum, maximum, area);
    return {area.topLeft() +
                QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2),
            size, false};
}

bool setNormalRectangle(QWidget& window, int left, int top, int right, int bottom) {
    window.setWindowState(window.windowState() &
                          ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        areas.removeOne(primary->availableGeometry());
        areas.prepend(primary->availableGeometry());
    }
    const FittedPlacement fitted =
        fitPlacement(left, top, right, bottom, window.minimumSize(), window.maximumSize(), areas);
    window.move(fitted.position);
    window.resize(fitted.size);
    return fitted.onScreen;
}

} // namespace kalepo
