// Where a point of the viewport falls: which node's row, and which part of that row.

#include "tda_tree_view.h"

#include <QFontMetricsF>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace kalepo {

QModelIndex TDATreeView::nodeAt(QPoint position) const {
    if (position.y() < 0 || position.y() >= viewport()->height())
        return {};
    // A row spans the whole width, but indexAt answers only inside the column: ask it at the
    // point of the same row that lies nearest inside the column.
    const int left = columnViewportPosition(0);
    const int right = left + std::max(columnWidth(0), 1) - 1;
    return indexAt(QPoint(std::clamp(position.x(), left, right), position.y()));
}

TDATreeView::HitFlags TDATreeView::HitTest(QPoint position) const {
    const QRect area = viewport()->rect();
    HitFlags outside;
    if (position.y() < area.top())
        outside |= Above;
    else if (position.y() > area.bottom())
        outside |= Below;
    if (position.x() < area.left())
        outside |= ToLeft;
    else if (position.x() > area.right())
        outside |= ToRight;
    if (outside.toInt() != 0)
        return outside;

    const QModelIndex index = nodeAt(position);
    if (!index.isValid())
        return Nowhere;

    // The row has no pictures: left of the item's rect is indentation, whose last step holds
    // the node's own branch indicator, the expand button when the node has children.
    const QRect item = visualRect(index);
    if (position.x() < item.left()) {
        const bool decorated = rootIsDecorated() || index.parent().isValid();
        const bool onButton =
            decorated && model()->hasChildren(index) && position.x() >= item.left() - indentation();
        return onButton ? HitFlags(OnButton) : HitFlags(OnIndent);
    }

    // The label is the text with the delegate's margin on each side; the delegate lays the
    // text out at fractional widths and rounds up, so the same is done here.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const QString text = index.data(Qt::DisplayRole).toString();
    // A title may be of any length (a pair written elsewhere has no limit). Every character
    // of the code page that shows is at least a pixel wide, so a title with more characters
    // than there are pixels up to the pointer reaches past it without being measured.
    if (text.size() > position.x() - item.left())
        return HitFlags(OnItem | OnLabel);
    const int textWidth =
        static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text)));
    const int labelEnd = item.left() + textWidth + 2 * margin;
    if (position.x() < labelEnd)
        return HitFlags(OnItem | OnLabel);
    return OnRight;
}

} // namespace kalepo
