#pragma once
// The changes of the directory tree that "Annuler" takes back and "Rétablir" makes again, one
// step each. A step holds what it changed itself, never a copy of the tree: a deleted subtree's
// nodes (with their records, which stay in the tree's record store), a record or a title as it
// was, the place a subtree came from, the former order of each sorted level. How a step stays
// valid while the tree changes under it is told in undo_stack.h.

#include "outline/directory_model.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kalepo {

// The entry the window selects and shows once a step is undone or redone.
struct StepFocus {
    enum class Kind {
        Entry,     // `node`, or no entry at all when it is none (a top-level entry went)
        Unchanged, // the selection stays where it is (a sort)
    };
    Kind kind = Kind::Entry;
    DirectoryNode* node = nullptr;
};

class UndoStep {
public:
    explicit UndoStep(QString label) : label_(std::move(label)) {}
    virtual ~UndoStep() = default;
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

    // What the menu items name: "supprimer « Dupont Jean »", "trier".
    const QString& label() const { return label_; }

    // Each runs on the tree exactly as the step left it (undo) or found it (redo). Running out
    // of memory may stop one half-way: the stack then forgets every step (undo_stack.h).
    virtual StepFocus undo(DirectoryModel& model) = 0;
    virtual StepFocus redo(DirectoryModel& model) = 0;
    // Whether undo and redo exchange the whole tree (a reset: the view's expanded nodes and
    // selection are found again by their titles).
    virtual bool exchangesTree() const { return false; }

private:
    QString label_;
};

// An entry added (the node in the tree, without children yet).
std::unique_ptr<UndoStep> AddedStep(DirectoryNode* added);
// A subtree deleted: the step keeps it.
std::unique_ptr<UndoStep> DeletedStep(DetachedEntry deleted);
// An entry's fields stored by "Enregistrer": `before` is the record it held until then, in the
// tree's store.
std::unique_ptr<UndoStep> FieldsStep(DirectoryNode* node, StoredRecord before);
// A node renamed: `before` is the title it had.
std::unique_ptr<UndoStep> RenamedStep(DirectoryNode* node, std::string before);
// A subtree moved by the outline view (cut and paste, or a drag): `copy` is its root at its new
// place, `source` its former nodes, which the step keeps.
std::unique_ptr<UndoStep> CopiedMoveStep(DirectoryNode* copy, DetachedEntry source);
// A node moved itself ("<-"): it was the child at `fromRow` of `fromParent`.
std::unique_ptr<UndoStep> MovedStep(DirectoryNode* node, DirectoryNode* fromParent,
                                    std::size_t fromRow);
// A sort: the orders that were applied, level by level.
std::unique_ptr<UndoStep> SortedStep(std::vector<DirectoryModel::ChildOrder> applied);
// Contacts imported into a copy of the tree, which then took the tree's place: `former` is the
// tree that was on screen, with every node the earlier steps point to.
std::unique_ptr<UndoStep> ImportStep(DirectoryTree former);

} // namespace kalepo
