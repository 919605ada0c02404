#include "mainwindow/title_edit_delegate.h"

#include "mainwindow/code_page_validator.h"

#include <QLineEdit>

namespace kalepo {

namespace {

// What the editor was given to show: the title, or the start of a longer one.
constexpr const char* kShownStart = "kalepoShownStart";

} // namespace

TitleEditDelegate::TitleEditDelegate(EditedHandler edited, QObject* parent)
    : QStyledItemDelegate(parent), edited_(std::move(edited)) {}

QWidget* TitleEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("titleEditor"));
    editor->setFrame(false);
    editor->setValidator(new CodePageValidator(CodePageValidator::Field::Title, editor));
    // As much as the title field takes; a longer title (from a pair written elsewhere) shows
    // its start, and stays whole unless the user changes it.
    editor->setMaxLength(255);
    return editor;
}

void TitleEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    QStyledItemDelegate::setEditorData(editor, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setProperty(kShownStart, line->text());
}

void TitleEditDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->text.size() > kShownCharacters) {
        option->text.truncate(kShownCharacters);
        option->text += QChar(0x2026); // what the elided row shows at its end in any case
    }
}

void TitleEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    // The start of a title too long for the editor, confirmed as it was shown: the title stays
    // as it was, all of it.
    if (line->text() == line->property(kShownStart).toString() &&
        index.data(Qt::EditRole).toString().size() > line->text().size())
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
