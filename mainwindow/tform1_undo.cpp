// "Annuler" and "Rétablir": the window's side of the undo steps (undo_stack.h, undo_steps.h).
// The two items sit at the top of the "A&rbre" menu; every command that changes the tree makes
// its change through the steps, and an undo or a redo selects and shows the entry concerned.

#include "mainwindow/tform1.h"

#include "mainwindow/outline_view_state.h"
#include "mainwindow/undo_stack.h"
#include "mainwindow/window_changes.h"

#include <QEvent>

namespace kalepo {

namespace {

const QString kUndo = QStringLiteral("Annuler");
const QString kRedo = QStringLiteral("Rétablir");

// A menu item's text: "Annuler : supprimer « Dupont Jean »", or the bare verb with no step. An
// ampersand of a title is shown as itself, not taken for a key letter.
QString ItemText(const QString& verb, const UndoStep* step) {
    if (!step)
        return verb;
    QString label = step->label();
    label.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return verb + QStringLiteral(" : ") + label;
}

// Calls back when the editing mode may have changed: the title field turns editable or
// read-only (create mode), "Enregistrer" is shown or hidden (edit mode).
class ModeWatch : public QObject {
public:
    ModeWatch(std::function<void()> changed, QObject* parent)
        : QObject(parent), changed_(std::move(changed)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ReadOnlyChange:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            changed_();
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> changed_;
};

} // namespace

void TForm1::connectUndo() {
    undo_ = new UndoStack(*model_, this);

    undoItem_ = new QAction(kUndo, this);
    undoItem_->setObjectName(QStringLiteral("Annuler1"));
    undoItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undoItem_->setStatusTip(QStringLiteral("Annule la dernière modification de l'arbre"));
    redoItem_ = new QAction(kRedo, this);
    redoItem_->setObjectName(QStringLiteral("Retablir1"));
    redoItem_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    redoItem_->setStatusTip(QStringLiteral("Rétablit la modification annulée"));
    QAction* first = ui.Arbre1->actions().value(0);
    ui.Arbre1->insertAction(first, undoItem_);
    ui.Arbre1->insertAction(first, redoItem_);
    ui.Arbre1->insertSeparator(first);
    connectCommands({{undoItem_, &TForm1::Annuler1Click}, {redoItem_, &TForm1::Retablir1Click}});

    connect(undo_, &UndoStack::stepsChanged, this, [this] {
        // The directory is unchanged again when the steps stand where they stood at the last
        // load or save: the automatic saves then have nothing to write.
        if (undo_->atSavePoint())
            changes_->clear();
        else
            changes_->mark();
        refreshUndoItems();
    });
    auto* watch = new ModeWatch([this] { refreshUndoItems(); }, this);
    ui.itemname->installEventFilter(watch);
    ui.b_enr->installEventFilter(watch);

    // A title edited in place and a drop of a dragged node are made here, as steps.
    model_->setTitleEditHandler([this](DirectoryNode* node, const std::string& title) {
        RunCommand([&] { renameThroughSteps(node, title); });
    });
    ui.treev->setCustomDragDrop(true);
    ui.treev->OnDragNodeEvent = [this](TDATreeView*, DirectoryNode* dragged,
                                       DirectoryNode* destination) {
        RunCommand([&] { dropThroughSteps(dragged, destination); });
    };
    refreshUndoItems();
}

void TForm1::refreshUndoItems() {
    // An entry being created or edited has fields with their own undo; the tree's steps wait.
    const bool editing = titleEditable() || ui.b_enr->isVisibleTo(this);
    undoItem_->setText(ItemText(kUndo, undo_->stepToUndo()));
    redoItem_->setText(ItemText(kRedo, undo_->stepToRedo()));
    undoItem_->setEnabled(!editing && undo_->stepToUndo());
    redoItem_->setEnabled(!editing && undo_->stepToRedo());
}

void TForm1::Annuler1Click() {
    walkSteps(true);
}

void TForm1::Retablir1Click() {
    walkSteps(false);
}

void TForm1::walkSteps(bool back) {
    const UndoStep* step = back ? undo_->stepToUndo() : undo_->stepToRedo();
    if (!step || titleEditable() || ui.b_enr->isVisibleTo(this))
        return;
    // A whole tree exchanged (an import) is a reset: what was open and chosen is found again by
    // the titles, as after a reload.
    std::optional<OutlineViewState> view;
    if (step->exchangesTree())
        view = CaptureViewState(*ui.treev, *model_);
    const std::optional<StepFocus> focus = back ? undo_->undo() : undo_->redo();
    if (view)
        RestoreViewState(*ui.treev, *model_, *view);
    showItemCount();
    if (!focus || focus->kind == StepFocus::Kind::Unchanged)
        return;
    if (!focus->node) {
        ui.treev->selectionModel()->clear();
        clearShownEntry();
        return;
    }
    const QModelIndex index = model_->indexOf(focus->node);
    ui.treev->setCurrentIndex(index);
    ui.treev->scrollTo(index); // opens the parents that hide it
    // Shown even when it was selected already: its record or its title may be what changed.
    TreeVClick();
}

DirectoryNode* TForm1::addThroughSteps(DirectoryNode* parent, const std::string& title,
                                       std::unique_ptr<EntryRecord> record) {
    DirectoryNode* added = nullptr;
    undo_->perform([&] {
        added = model_->addChildEntry(parent, title, std::move(record));
        return AddedStep(added);
    });
    return added;
}

void TForm1::renameThroughSteps(DirectoryNode* node, const std::string& title) {
    if (!node || CleanTitle(title) == node->title())
        return; // the same title: nothing to take back
    undo_->perform([&] {
        std::unique_ptr<UndoStep> step = RenamedStep(node, node->title());
        model_->setTitle(node, title);
        return step;
    });
}

void TForm1::pasteThroughSteps(const QModelIndex& target) {
    undo_->perform([&]() -> std::unique_ptr<UndoStep> {
        std::optional<TDATreeView::MovedSubtree> moved = ui.treev->PasteNodeKeepingSource(target);
        if (!moved)
            return nullptr;
        return CopiedMoveStep(moved->copy, std::move(moved->source));
    });
}

void TForm1::dropThroughSteps(DirectoryNode* dragged, DirectoryNode* destination) {
    // The view's own drop, made as a step: refused onto the dragged subtree itself, otherwise a
    // cut of the dragged node (which replaces a mark left by "Couper") and a paste on the target.
    if (destination == dragged || dragged->isAncestorOf(destination))
        return;
    ui.treev->CutNode(model_->indexOf(dragged));
    pasteThroughSteps(model_->indexOf(destination));
}

} // namespace kalepo
