#pragma once
// The steps that "Annuler" and "Rétablir" walk through: the changes of the tree on screen, the
// oldest first, at most kLimit of them, and where the walk stands among them.
//
// How a step stays valid while the tree changes under it. A step points to nodes, never to
// places or copies: each node it names is either in the tree or held by a step (a deleted
// subtree, the former nodes of a moved subtree, the whole former tree of an import), and a held
// node keeps its record, which stays in the store of the tree it came from. Every change of the
// tree goes through this stack, in order, so that undoing the later steps one by one gives back
// exactly the tree a step was made on, with the very nodes it points to; a step is only ever
// undone or redone on that tree. Whatever changes the tree outside the stack (a load, a reload
// from disk, "&Nouveau", a sync) would break that chain, and the stack forgets every step the
// moment the model tells of such a change: a reset, or any change it is not making itself.

#include "mainwindow/undo_steps.h"

#include <QObject>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kalepo {

class UndoStack : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kLimit = 100;

    explicit UndoStack(DirectoryModel& model, QObject* parent = nullptr);
    ~UndoStack() override;

    // Runs `change`, which changes the tree through the model and gives back the step that
    // takes the change back, or none when nothing changed. The steps undone before it are
    // dropped; beyond kLimit steps the oldest goes. A failure of `change` (running out of
    // memory) is passed on, and every step is forgotten: the tree may have changed half-way.
    void perform(const std::function<std::unique_ptr<UndoStep>()>& change);

    // The step that "Annuler" / "Rétablir" would take; none when there is none.
    const UndoStep* stepToUndo() const { return done_ > 0 ? steps_[done_ - 1].get() : nullptr; }
    const UndoStep* stepToRedo() const {
        return done_ < steps_.size() ? steps_[done_].get() : nullptr;
    }
    // Undoes / redoes that step; nothing when there is none. A failure forgets every step.
    std::optional<StepFocus> undo();
    std::optional<StepFocus> redo();
    std::size_t stepCount() const { return steps_.size(); }

    // Forgets every step, the last one first; the tree stays as it is (at the save point when it
    // was there).
    void clear();

    // The tree is the pair on disk now (loaded or saved): undoing or redoing back to this point
    // makes it so again.
    void markSavePoint() { savePoint_ = done_; }
    // The pair on disk is another one, or holds what no walk through the steps gives back.
    void forgetSavePoint() { savePoint_.reset(); }
    bool atSavePoint() const { return savePoint_ == done_; }

signals:
    // A step was added, undone, redone or forgotten (also after a change that made no step).
    void stepsChanged();

private:
    class Applying;
    void changedOutside();
    std::optional<StepFocus> walk(bool back);

    DirectoryModel& model_;
    std::vector<std::unique_ptr<UndoStep>> steps_; // room for kLimit + 1, taken once
    std::size_t done_ = 0;                         // steps_[0, done_) are in effect
    std::optional<std::size_t> savePoint_ = 0;     // done_ at the last load or save
    bool applying_ = false;
};

} // namespace kalepo
