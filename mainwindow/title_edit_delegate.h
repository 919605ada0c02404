#pragma once
// Editing a title in place in the tree. The editor takes what the title field takes (no
// character the code page lacks, no line break, no leading blank), so a title renamed here can
// never make the saved outline unreadable. A confirmed edit is reported before the node takes
// the new text; an edit abandoned with Escape reports nothing.

#include <QStyledItemDelegate>

#include <functional>

namespace kalepo {

class TitleEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Called with the edited node's index and the text it is about to take.
    using EditedHandler = std::function<void(const QModelIndex& index, const QString& text)>;

    explicit TitleEditDelegate(EditedHandler edited, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

    // At most this many characters of a title are laid out to be shown; the rest of a longer
    // one could not show on any screen and goes into the ellipsis.
    static constexpr qsizetype kShownCharacters = 4096;

protected:
    // The row's text, cut where no screen could show more, so that painting and sizing a row
    // cost the same for a title of any length.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    EditedHandler edited_;
};

} // namespace kalepo
