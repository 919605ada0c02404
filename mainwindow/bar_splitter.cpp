#include "mainwindow/bar_splitter.h"

#include <QPainter>

namespace kalepo {

BarSplitterHandle::BarSplitterHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent) {}

void BarSplitterHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor face = BarSplitter::barColour();
    const QRect r = rect();
    painter.fillRect(r, face);
    // A one-pixel raised bevel: light on the top and left edges, dark on the others.
    painter.setPen(face.lighter(135));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(face.darker(150));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

BarSplitter::BarSplitter(QWidget* parent) : QSplitter(parent) {}

QSplitterHandle* BarSplitter::createHandle() {
    return new BarSplitterHandle(orientation(), this);
}

} // namespace kalepo
