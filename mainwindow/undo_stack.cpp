#include "mainwindow/undo_stack.h"

namespace kalepo {

// Marks the changes the stack makes itself, so that the model's signals meanwhile are not
// taken for a change from outside.
class UndoStack::Applying {
public:
    explicit Applying(UndoStack& stack) : stack_(stack) { stack_.applying_ = true; }
    ~Applying() { stack_.applying_ = false; }
    Applying(const Applying&) = delete;
    Applying& operator=(const Applying&) = delete;

private:
    UndoStack& stack_;
};

UndoStack::UndoStack(DirectoryModel& model, QObject* parent) : QObject(parent), model_(model) {
    // Taken once, so that keeping a step once the tree has changed cannot fail.
    steps_.reserve(kLimit + 1);
    const auto outside = [this] {
        if (!applying_)
            changedOutside();
    };
    // Before a reset, while the former tree, which held steps may point into, still exists.
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, outside);
    connect(&model, &QAbstractItemModel::rowsInserted, this, outside);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, outside);
    connect(&model, &QAbstractItemModel::rowsMoved, this, outside);
    connect(&model, &QAbstractItemModel::dataChanged, this, outside);
    connect(&model, &QAbstractItemModel::layoutChanged, this, outside);
}

UndoStack::~UndoStack() {
    // The last first, as they were made: a later step may hold nodes of a tree that an earlier
    // step holds (an import's).
    while (!steps_.empty())
        steps_.pop_back();
}

void UndoStack::changedOutside() {
    clear();
    // No walk through steps leads back to the pair on disk any more; a load or a save that
    // follows marks the tree as the pair again.
    forgetSavePoint();
    emit stepsChanged();
}

void UndoStack::clear() {
    const bool saved = atSavePoint();
    while (!steps_.empty())
        steps_.pop_back();
    done_ = 0;
    savePoint_ = saved ? std::optional<std::size_t>(0) : std::nullopt;
}

void UndoStack::perform(const std::function<std::unique_ptr<UndoStep>()>& change) {
    std::unique_ptr<UndoStep> step;
    {
        const Applying applying(*this);
        try {
            step = change();
        } catch (...) {
            changedOutside();
            throw;
        }
    }
    if (step) {
        while (steps_.size() > done_)
            steps_.pop_back();
        if (savePoint_ && *savePoint_ > done_)
            savePoint_.reset();            // it was among the steps just dropped
        steps_.push_back(std::move(step)); // within the room taken at the start
        ++done_;
        if (steps_.size() > kLimit) {
            steps_.erase(steps_.begin());
            --done_;
            if (savePoint_ == 0u)
                savePoint_.reset();
            else if (savePoint_)
                --*savePoint_;
        }
    }
    emit stepsChanged();
}

std::optional<StepFocus> UndoStack::undo() {
    return walk(true);
}

std::optional<StepFocus> UndoStack::redo() {
    return walk(false);
}

std::optional<StepFocus> UndoStack::walk(bool back) {
    UndoStep* step = back ? (done_ > 0 ? steps_[done_ - 1].get() : nullptr)
                          : (done_ < steps_.size() ? steps_[done_].get() : nullptr);
    if (!step)
        return std::nullopt;
    StepFocus focus;
    {
        const Applying applying(*this);
        try {
            focus = back ? step->undo(model_) : step->redo(model_);
        } catch (...) {
            changedOutside();
            throw;
        }
    }
    done_ = back ? done_ - 1 : done_ + 1;
    emit stepsChanged();
    return focus;
}

} // namespace kalepo
