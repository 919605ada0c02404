#include "mainwindow/find_keys.h"

#include "mainwindow/find_dialog.h"

#include <QApplication>
#include <QKeyEvent>

namespace kalepo {

FindKeys::FindKeys(QObject* tree, const FindDialog* dialog) : QObject(tree), dialog_(dialog) {
    tree->installEventFilter(this);
}

bool FindKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || dialog_->findText().isEmpty())
        return QObject::eventFilter(watched, event);
    // A key that an editor inside the tree (a title edited in place) let through is still that
    // editor's: Return ends the rename there, and F3 is no find step.
    if (QApplication::focusWidget() != watched)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return QObject::eventFilter(watched, event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (key->key() == Qt::Key_F3 || (enter && dialog_->isVisible())) {
        emit findNext();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kalepo
