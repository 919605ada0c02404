// Subtree moves: a move copies the subtree under its new parent, then deletes the source.

#include "tda_tree_view.h"

#include <utility>
#include <vector>

namespace kalepo {

bool TDATreeView::CutNode(const QModelIndex& node) {
    // An earlier mark is only dropped: deleting its subtree here would lose entries that the
    // user never pasted anywhere.
    if (!liveNode(node)) {
        pendingNode_ = QPersistentModelIndex();
        return false;
    }
    pendingNode_ = QPersistentModelIndex(node);
    return true;
}

bool TDATreeView::PasteNode(const QModelIndex& target) {
    // The persistent index turns invalid when the marked node leaves the tree by other means.
    const QModelIndex pending = pendingNode_;
    if (!liveNode(pending))
        return false;
    if (!CopySubtree(pending, target))
        return false;
    DeleteSubtree(pending);
    pendingNode_ = QPersistentModelIndex();
    return true;
}

void TDATreeView::DeleteSubtree(const QModelIndex& node) {
    DirectoryNode* root = liveNode(node);
    if (!root)
        return;
    // Children before their parent, last child first, is pre-order read backwards; a list
    // instead of recursion keeps any depth of nesting off the call stack.
    std::vector<DirectoryNode*> preOrder;
    preOrder.reserve(root->subtreeSize());
    std::vector<DirectoryNode*> stack{root};
    while (!stack.empty()) {
        DirectoryNode* n = stack.back();
        stack.pop_back();
        preOrder.push_back(n);
        for (std::size_t i = n->childCount(); i-- > 0;)
            stack.push_back(n->child(i));
    }
    for (auto it = preOrder.rbegin(); it != preOrder.rend(); ++it) {
        if (OnDeleteNode)
            OnDeleteNode(this, *it);
        model_->deleteEntry(*it);
    }
}

std::optional<TDATreeView::MovedSubtree>
TDATreeView::PasteNodeKeepingSource(const QModelIndex& target) {
    const QModelIndex pending = pendingNode_;
    DirectoryNode* source = liveNode(pending);
    if (!source)
        return std::nullopt;
    DirectoryNode* copy = copySubtree(pending, target);
    if (!copy)
        return std::nullopt;
    MovedSubtree moved{copy, model_->detachEntry(source)};
    pendingNode_ = QPersistentModelIndex();
    return moved;
}

bool TDATreeView::CopySubtree(const QModelIndex& node, const QModelIndex& parent) {
    return copySubtree(node, parent) != nullptr;
}

DirectoryNode* TDATreeView::copySubtree(const QModelIndex& node, const QModelIndex& parent) {
    DirectoryNode* source = liveNode(node);
    DirectoryNode* destination = liveNode(parent);
    if (!source || (parent.isValid() && !destination))
        return nullptr;
    // A copy inside its own source would feed on itself.
    if (destination && (destination == source || source->isAncestorOf(destination)))
        return nullptr;

    DirectoryTree& tree = model_->tree();
    DirectoryNode* root = nullptr;
    // Pre-order, children in their order, from an explicit stack of (source, new parent).
    std::vector<std::pair<DirectoryNode*, DirectoryNode*>> stack{{source, destination}};
    while (!stack.empty()) {
        const auto [from, under] = stack.back();
        stack.pop_back();
        // The record moves to the copy as it is stored, without being copied.
        DirectoryNode* copy = model_->addChildEntry(under, from->title(), nullptr);
        tree.HandOverRecord(from, copy);
        copy->imageIndex = from->imageIndex;
        copy->selectedImageIndex = from->selectedImageIndex;
        if (!root)
            root = copy;
        for (std::size_t i = from->childCount(); i-- > 0;)
            stack.emplace_back(from->child(i), copy);
    }
    return root;
}

} // namespace kalepo
