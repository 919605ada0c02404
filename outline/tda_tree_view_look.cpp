// How the view draws its lines and its selection.

#include "tda_tree_view.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>

#include <vector>

namespace kalepo {

void TDATreeView::drawBranches(QPainter* painter, const QRect& rect,
                               const QModelIndex& index) const {
    const DirectoryNode* node = liveNode(index);
    const int step = indentation();
    if (node && step > 0) {
        // The chain from the top level down to the node: one column of the branch area each.
        std::vector<const DirectoryNode*> chain;
        for (const DirectoryNode* n = node; n; n = n->parent())
            chain.insert(chain.begin(), n);
        const int firstColumn = rootIsDecorated() ? 0 : 1;
        const bool topLevelsLinked = rootIsDecorated();
        const int midY = rect.top() + rect.height() / 2;
        const bool reverse = isRightToLeft();

        painter->save();
        QPen pen(palette().color(QPalette::Dark));
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        auto columnCentre = [&](int column) {
            const int offset = (column - firstColumn) * step + step / 2;
            return reverse ? rect.right() - offset : rect.left() + offset;
        };
        auto hasNextSibling = [this](const DirectoryNode* n) {
            return n->row() + 1 < model_->tree().childCountOf(n->parent());
        };
        const int own = static_cast<int>(chain.size()) - 1;
        for (int column = firstColumn; column < own; ++column) {
            // An ancestor's line runs on past this row when more siblings follow it.
            if (hasNextSibling(chain[static_cast<std::size_t>(column)]))
                painter->drawLine(columnCentre(column), rect.top(), columnCentre(column),
                                  rect.bottom());
        }
        if (own >= firstColumn) {
            const int x = columnCentre(own);
            const bool firstOfAll = own == 0 && node->row() == 0;
            if (own > 0 || topLevelsLinked) {
                const int top = firstOfAll ? midY : rect.top();
                const int bottom = hasNextSibling(node) ? rect.bottom() : midY;
                if (bottom > top)
                    painter->drawLine(x, top, x, bottom);
            }
            const int end = reverse ? x - step / 2 : x + step / 2;
            painter->drawLine(x, midY, end, midY);
        }
        painter->restore();
    }
    // The style adds the expand buttons (and lines of its own where it draws them).
    QTreeView::drawBranches(painter, rect, index);
}

void TDATreeView::focusInEvent(QFocusEvent* event) {
    showSelectionHighlight(true);
    if (event->reason() == Qt::PopupFocusReason) {
        // The focus coming back from a closed pop-up menu must not choose a node: the base class
        // makes the first one current when none is, except for a focus taken by the mouse.
        QFocusEvent back(QEvent::FocusIn, Qt::MouseFocusReason);
        QTreeView::focusInEvent(&back);
    } else {
        QTreeView::focusInEvent(event);
    }
    viewport()->update();
}

void TDATreeView::focusOutEvent(QFocusEvent* event) {
    showSelectionHighlight(false);
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

void TDATreeView::showSelectionHighlight(bool shown) {
    QPalette look = palette();
    const QPalette standard = QApplication::palette(this);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        look.setColor(group, QPalette::Highlight,
                      shown ? standard.color(group, QPalette::Highlight)
                            : look.color(group, QPalette::Base));
        look.setColor(group, QPalette::HighlightedText,
                      shown ? standard.color(group, QPalette::HighlightedText)
                            : look.color(group, QPalette::Text));
    }
    setPalette(look);
}

} // namespace kalepo
