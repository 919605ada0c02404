#pragma once
// Paints a cell whose model gives the place of a match (EntryHitsModel::kMatchRole) with that
// part of its text in bold, so that the eye finds at once why a row is listed; any other cell
// as usual.

#include <QStyledItemDelegate>

namespace kalepo {

class MarkedMatchDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace kalepo
