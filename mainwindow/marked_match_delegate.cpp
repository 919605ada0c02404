/*
 * Paints item-view cells with the matched part of their text in bold. The kMatchRole value is a
 * point: the start of the match in x and its length in y. With no length, the base delegate paints
 * the cell. Otherwise the style draws the cell without its text, and the text is drawn over it in
 * three runs.
 */
#include "mainwindow/marked_match_delegate.h"

#include "mainwindow/entry_hits_model.h"

#include <QApplication>
#include <QPainter>

namespace kalepo {

void MarkedMatchDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const QPoint match = index.data(EntryHitsModel::kMatchRole).toPoint();
    if (match.y() <= 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    // Clearing the text keeps drawControl from drawing it a second time under the runs.
    cell.text.clear();
    const QWidget* widget = cell.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The background, the selection and the focus as for any cell; the text on top of them.
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    // The text area is narrowed on each side by the focus frame margin plus one pixel.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget)
                           .adjusted(margin, 0, -margin, 0);
    const QPalette::ColorGroup group =
        cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    const QPalette::ColorRole role =
        cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
    QFont bold = cell.font;
    bold.setBold(true);

    painter->save();
    painter->setClipRect(area);
    painter->setPen(cell.palette.color(group, role));
    int x = area.left();
    auto draw = [&](const QString& part, const QFont& font) {
        painter->setFont(font);
        painter->drawText(QRect(x, area.top(), area.right() - x + 1, area.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, part);
        x += QFontMetrics(font).horizontalAdvance(part);
    };
    // For "Dupont" with x 1 and length 3, "D" is drawn in the cell's font, "upo" in bold and "nt"
    // in the cell's font. Each run starts where the previous run's advance ended, and the clip
    // cuts off whatever passes the area.
    draw(text.left(match.x()), cell.font);
    draw(text.mid(match.x(), match.y()), bold);
    draw(text.mid(match.x() + match.y()), cell.font);
    painter->restore();
}

} // namespace kalepo
