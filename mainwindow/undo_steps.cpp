#include "mainwindow/undo_steps.h"

#include "platform/code_page_text.h"

namespace kalepo {

namespace {

// Longer titles are cut in the menu: a title may run to thousands of characters.
constexpr int kShownTitleLength = 40;

QString ShortTitle(const std::string& title) {
    const QString shown = FromCodePage(title);
    if (shown.size() <= kShownTitleLength)
        return shown;
    return shown.left(kShownTitleLength - 1) + QChar(0x2026);
}

QString Named(const char* action, const std::string& title) {
    return QString::fromUtf8(action) + QStringLiteral(" « ") + ShortTitle(title) +
           QStringLiteral(" »");
}

QString Named(const char* action, const DirectoryNode* node) {
    return Named(action, node->title());
}

// An entry added or a subtree deleted: the subtree is either in the tree or held by the step,
// and the two halves of the step bring it in and take it out.
class PresenceStep : public UndoStep {
public:
    PresenceStep(QString label, DirectoryNode* in, DetachedEntry out, bool added)
        : UndoStep(std::move(label)), in_(in), out_(std::move(out)), added_(added) {}

    StepFocus undo(DirectoryModel& model) override {
        return added_ ? takeOut(model) : bringIn(model);
    }
    StepFocus redo(DirectoryModel& model) override {
        return added_ ? bringIn(model) : takeOut(model);
    }

private:
    StepFocus bringIn(DirectoryModel& model) {
        in_ = model.attachEntry(out_);
        return {StepFocus::Kind::Entry, in_};
    }
    // The entry has gone: its parent is shown, where it was.
    StepFocus takeOut(DirectoryModel& model) {
        out_ = model.detachEntry(in_);
        in_ = nullptr;
        return {StepFocus::Kind::Entry, out_.parent};
    }

    DirectoryNode* in_ = nullptr; // the subtree's root while it is in the tree
    DetachedEntry out_;           // the subtree while it is out of it
    const bool added_;
};

// A record and the one it replaced: undo and redo exchange them.
class FieldsStepImpl : public UndoStep {
public:
    FieldsStepImpl(DirectoryNode* node, StoredRecord other)
        : UndoStep(Named("enregistrer", node)), node_(node), other_(other) {}

    StepFocus undo(DirectoryModel& model) override { return exchange(model); }
    StepFocus redo(DirectoryModel& model) override { return exchange(model); }

private:
    StepFocus exchange(DirectoryModel& model) {
        const StoredRecord now = node_->storedRecord();
        model.tree().SetStoredRecord(node_, other_);
        other_ = now;
        return {StepFocus::Kind::Entry, node_};
    }

    DirectoryNode* node_;
    StoredRecord other_; // in the tree's store, which keeps every record until it is cleared
};

class RenamedStepImpl : public UndoStep {
public:
    RenamedStepImpl(DirectoryNode* node, std::string before)
        : UndoStep(Named("renommer", before)), node_(node), other_(std::move(before)) {}

    StepFocus undo(DirectoryModel& model) override { return exchange(model); }
    StepFocus redo(DirectoryModel& model) override { return exchange(model); }

private:
    StepFocus exchange(DirectoryModel& model) {
        std::string now = node_->title();
        model.setTitle(node_, other_);
        other_ = std::move(now);
        return {StepFocus::Kind::Entry, node_};
    }

    DirectoryNode* node_;
    std::string other_; // titles in the tree are already in the form the tree keeps
};

// A move by the outline view, which copies the subtree to its new place and takes the former
// nodes out: each half takes out the side in the tree, hands its records over to the side out of
// it, and puts that one back where it was.
class CopiedMoveStepImpl : public UndoStep {
public:
    CopiedMoveStepImpl(DirectoryNode* copy, DetachedEntry source)
        : UndoStep(Named("déplacer", copy)), in_(copy), out_(std::move(source)) {}

    StepFocus undo(DirectoryModel& model) override { return exchange(model); }
    StepFocus redo(DirectoryModel& model) override { return exchange(model); }

private:
    StepFocus exchange(DirectoryModel& model) {
        DirectoryTree& tree = model.tree();
        // The only part that can fail comes before anything changes.
        tree.MakeRoomForChild(out_.parent);
        DetachedEntry leaving = model.detachEntry(in_);
        tree.HandOverRecords(leaving.node.get(), out_.node.get());
        in_ = model.attachEntry(out_);
        out_ = std::move(leaving);
        return {StepFocus::Kind::Entry, in_};
    }

    DirectoryNode* in_;
    DetachedEntry out_;
};

// A node moved itself: each half moves it back to where the other half found it.
class MovedStepImpl : public UndoStep {
public:
    MovedStepImpl(DirectoryNode* node, DirectoryNode* otherParent, std::size_t otherRow)
        : UndoStep(Named("déplacer", node)), node_(node), otherParent_(otherParent),
          otherRow_(otherRow) {}

    StepFocus undo(DirectoryModel& model) override { return exchange(model); }
    StepFocus redo(DirectoryModel& model) override { return exchange(model); }

private:
    StepFocus exchange(DirectoryModel& model) {
        DirectoryNode* parent = node_->parent();
        const std::size_t row = node_->row();
        model.moveNode(node_, otherParent_, otherRow_);
        otherParent_ = parent;
        otherRow_ = row;
        return {StepFocus::Kind::Entry, node_};
    }

    DirectoryNode* node_;
    DirectoryNode* otherParent_;
    std::size_t otherRow_;
};

// Each order lists former positions in their new order; its inverse lists, for each position
// after the sort, where that child was.
std::vector<DirectoryModel::ChildOrder>
Inverses(const std::vector<DirectoryModel::ChildOrder>& orders) {
    std::vector<DirectoryModel::ChildOrder> inverses;
    inverses.reserve(orders.size());
    for (const DirectoryModel::ChildOrder& applied : orders) {
        DirectoryModel::ChildOrder inverse{applied.parent,
                                           std::vector<std::size_t>(applied.order.size())};
        for (std::size_t i = 0; i < applied.order.size(); ++i)
            inverse.order[applied.order[i]] = i;
        inverses.push_back(std::move(inverse));
    }
    return inverses;
}

class SortedStepImpl : public UndoStep {
public:
    explicit SortedStepImpl(std::vector<DirectoryModel::ChildOrder> applied)
        : UndoStep(QStringLiteral("trier")), applied_(std::move(applied)) {}

    StepFocus undo(DirectoryModel& model) override {
        // Made before the layout change, so that running out of memory changes nothing.
        model.reorderChildren(Inverses(applied_));
        return {StepFocus::Kind::Unchanged, nullptr};
    }
    StepFocus redo(DirectoryModel& model) override {
        model.reorderChildren(applied_);
        return {StepFocus::Kind::Unchanged, nullptr};
    }

private:
    std::vector<DirectoryModel::ChildOrder> applied_;
};

class ImportStepImpl : public UndoStep {
public:
    explicit ImportStepImpl(DirectoryTree former)
        : UndoStep(QStringLiteral("importer des contacts")), other_(std::move(former)) {}

    StepFocus undo(DirectoryModel& model) override { return exchange(model); }
    StepFocus redo(DirectoryModel& model) override { return exchange(model); }
    bool exchangesTree() const override { return true; }

private:
    StepFocus exchange(DirectoryModel& model) {
        model.swapTree(other_);
        return {StepFocus::Kind::Unchanged, nullptr};
    }

    DirectoryTree other_; // the tree not on screen, whole, with its own record store
};

} // namespace

std::unique_ptr<UndoStep> AddedStep(DirectoryNode* added) {
    return std::make_unique<PresenceStep>(Named("ajouter", added), added, DetachedEntry{}, true);
}

std::unique_ptr<UndoStep> DeletedStep(DetachedEntry deleted) {
    QString label = Named("supprimer", deleted.node.get());
    return std::make_unique<PresenceStep>(std::move(label), nullptr, std::move(deleted), false);
}

std::unique_ptr<UndoStep> FieldsStep(DirectoryNode* node, StoredRecord before) {
    return std::make_unique<FieldsStepImpl>(node, before);
}

std::unique_ptr<UndoStep> RenamedStep(DirectoryNode* node, std::string before) {
    return std::make_unique<RenamedStepImpl>(node, std::move(before));
}

std::unique_ptr<UndoStep> CopiedMoveStep(DirectoryNode* copy, DetachedEntry source) {
    return std::make_unique<CopiedMoveStepImpl>(copy, std::move(source));
}

std::unique_ptr<UndoStep> MovedStep(DirectoryNode* node, DirectoryNode* fromParent,
                                    std::size_t fromRow) {
    return std::make_unique<MovedStepImpl>(node, fromParent, fromRow);
}

std::unique_ptr<UndoStep> SortedStep(std::vector<DirectoryModel::ChildOrder> applied) {
    return std::make_unique<SortedStepImpl>(std::move(applied));
}

std::unique_ptr<UndoStep> ImportStep(DirectoryTree former) {
    return std::make_unique<ImportStepImpl>(std::move(former));
}

} // namespace kalepo
