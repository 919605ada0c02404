#include "mainwindow/title_edit_delegate.h"

#include "mainwindow/code_page_validator.h"

#include <QLineEdit>

namespace kalepo {

TitleEditDelegate::TitleEditDelegate(EditedHandler edited, QObject* parent)
    : QStyledItemDelegate(parent), edited_(std::move(edited)) {}

QWidget* TitleEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("titleEditor"));
    editor->setFrame(false);
    editor->setValidator(new CodePageValidator(CodePageValidator::Field::Title, editor));
    return editor;
}

void TitleEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    // A leading blank left while typing goes; the same rule once more for a text set without
    // typing (the editor's own undo, a paste the validator let through): a refused text leaves
    // the title as it was.
    const QString text = CodePageValidator::WithoutLeadingBlanks(line->text());
    if (!CodePageValidator::Accepts(CodePageValidator::Field::Title, text))
        return;
    if (edited_)
        edited_(index, text);
    model->setData(index, text, Qt::EditRole);
}

} // namespace kalepo
