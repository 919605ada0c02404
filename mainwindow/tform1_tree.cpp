// Tree commands: delete, rename, sort, expand and collapse all, move mode, cut and paste, and
// "<-". They act on the selected node; a right click only decides what the pop-up menu offers
// and where "<-" sends the node.

#include "mainwindow/tform1.h"

#include "mainwindow/code_page_validator.h"
#include "mainwindow/title_edit_delegate.h"
#include "mainwindow/title_order.h"
#include "mainwindow/undo_stack.h"
#include "platform/code_page_text.h"

namespace kalepo {

void TForm1::connectTreeCommands() {
    connectUndo();
    ui.treev->setItemDelegate(new TitleEditDelegate(
        [this](const QModelIndex& index, const QString& text) {
            treevEdited(model_->nodeOf(index), text);
        },
        ui.treev));
    connect(this, &TForm1::popupAboutToOpen, this, &TForm1::PopupMenu1Popup);
    // Each command shows the error that stops it (running out of memory in a sort or a move).
    connectCommands({
        {ui.Supprimer1, &TForm1::Supprimer1Click},
        {ui.Editerletitre1, &TForm1::Editerletitre1Click},
        {ui.Trier1, &TForm1::Trier1Click},
        {ui.Droulerlarborescence1, &TForm1::Droulerlarborescence1Click},
        {ui.Refermerlarborescence1, &TForm1::Refermerlarborescence1Click},
        {ui.edep1, &TForm1::edep1Click},
        {ui.Couper1, &TForm1::Couper1Click},
        {ui.Coller1, &TForm1::Coller1Click},
        {ui.N11, &TForm1::N11Click},
    });
}

void TForm1::Supprimer1Click() {
    DirectoryNode* node = selectedNode();
    if (!node)
        return;
    const QString question =
        QStringLiteral("Effacer : ") + FromCodePage(node->title()) + QStringLiteral(" ?");
    if (Dialogs().question(MessageKind::Confirmation, question) == Answer::No)
        return;
    // A shown entry that goes with the subtree takes edit mode with it (see connectEditing),
    // and a mark left by "Couper" on it is dropped by the view. The step keeps the subtree, so
    // that "Annuler" puts the very nodes back.
    undo_->perform([&] { return DeletedStep(model_->detachEntry(node)); });
    showItemCount();
}

void TForm1::Editerletitre1Click() {
    DirectoryNode* node = selectedNode();
    if (!node)
        return;
    const QString current = FromCodePage(node->title());
    const QString answer = Dialogs().inputBox(QStringLiteral("Modifier le titre"),
                                              QStringLiteral("Taper le titre"), current);
    if (answer.isEmpty())
        return;
    // The box holds 255 characters: a longer title (from a pair written elsewhere) confirmed as
    // the box showed it stays whole.
    if (answer.size() == kTitleMaxLength && current.size() > answer.size() &&
        current.startsWith(answer))
        return;
    const std::optional<std::string> title = ToCodePage(answer);
    if (!title) {
        Dialogs().notice(MessageKind::Error,
                         QStringLiteral("Le titre contient un caractère impossible à enregistrer"));
        return;
    }
    // The tree keeps a title in the form that reads back from the outline file (no line break,
    // no leading blank): the title field shows what was kept.
    renameThroughSteps(node, *title);
    ui.itemname->setText(FromCodePage(node->title()));
}

void TForm1::treevEdited(DirectoryNode* node, const QString& text) {
    // Only the title field follows, whichever node was edited.
    Q_UNUSED(node);
    if (ui.itemname->text() != text)
        ui.itemname->setText(text);
}

void TForm1::PopupMenu1Popup() {
    ui.Editerletitre1->setEnabled(model_->nodeOf(popupTarget_) != nullptr);
}

void TForm1::Trier1Click() {
    const TitleOrder order;
    std::vector<std::string_view> titles;
    undo_->perform([&]() -> std::unique_ptr<UndoStep> {
        // The step keeps each order that changed a level, and so the level's former order.
        std::vector<DirectoryModel::ChildOrder> applied;
        model_->sortEveryLevel([&](const DirectoryNode* parent) {
            const DirectoryTree& tree = model_->tree();
            const std::size_t count = tree.childCountOf(parent);
            titles.clear();
            for (std::size_t i = 0; i < count; ++i)
                titles.push_back(tree.childOf(parent, i)->title());
            std::vector<std::size_t> sorted = order.sortOrder(titles);
            for (std::size_t i = 0; i < sorted.size(); ++i) {
                if (sorted[i] != i) {
                    applied.push_back({parent, sorted});
                    break;
                }
            }
            return sorted;
        });
        return applied.empty() ? nullptr : SortedStep(std::move(applied));
    });
}

void TForm1::Droulerlarborescence1Click() {
    ui.treev->expandAll();
}

void TForm1::Refermerlarborescence1Click() {
    ui.treev->collapseAll();
}

void TForm1::edep1Click() {
    // The item is checkable: choosing it has already turned its mark over.
    const bool moving = ui.edep1->isChecked();
    ui.treev->setDragDropEnabled(moving);
    ui.N11->setEnabled(moving);
}

void TForm1::Couper1Click() {
    ui.treev->CutNode(ui.treev->currentIndex());
    PastePending = true;
}

void TForm1::Coller1Click() {
    if (!PastePending)
        return;
    pasteThroughSteps(ui.treev->currentIndex());
    // A refused paste (onto the marked subtree itself) leaves the mark, and so the paste, to
    // come; a pasted node, or one that left the tree meanwhile, leaves nothing pending.
    PastePending = ui.treev->pendingNode().isValid();
}

void TForm1::N11Click() {
    DirectoryNode* node = selectedNode();
    if (!node)
        return;
    DirectoryNode* target = model_->nodeOf(popupTarget_);
    if (target && node->isAncestorOf(target))
        return;
    if (target != node) {
        // A move, not a copy: the node keeps its indexes, so the selection, the shown entry and
        // a mark left by "Couper" stay with it.
        DirectoryNode* fromParent = node->parent();
        const std::size_t fromRow = node->row();
        undo_->perform([&]() -> std::unique_ptr<UndoStep> {
            std::unique_ptr<UndoStep> step = MovedStep(node, fromParent, fromRow);
            model_->moveNode(node, target ? target->parent() : nullptr);
            if (node->parent() == fromParent && node->row() == fromRow)
                return nullptr; // already the last of those siblings
            return step;
        });
        ui.treev->collapse(model_->indexOf(node));
    }
    if (DirectoryNode* parent = node->parent())
        ui.treev->expand(model_->indexOf(parent));
    ui.treev->scrollTo(model_->indexOf(node));
}

} // namespace kalepo
