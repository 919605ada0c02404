#pragma once
// The directory: an ordered tree of entries, each node owning its title and one record, kept in
// the tree's compact record store.
// The absolute index numbers the nodes depth-first, a parent before its children.

#include "entry_record.h"
#include "record_store.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kalepo {

class DirectoryTree;

class DirectoryNode {
public:
    DirectoryNode(const DirectoryNode&) = delete;
    DirectoryNode& operator=(const DirectoryNode&) = delete;
    ~DirectoryNode();

    // Code-page bytes; never holds CR, LF, a zero byte or a leading space or TAB.
    const std::string& title() const { return title_; }
    // None for a top-level node.
    DirectoryNode* parent() const;
    std::size_t childCount() const { return children_.size(); }
    DirectoryNode* child(std::size_t position) const { return children_[position].get(); }
    // Position among its siblings (top-level nodes among the top level).
    std::size_t row() const { return row_; }
    // Number of ancestors: 0 for a top-level node.
    int level() const;
    // The node's whole record (all zero for a node that was given none). Records are stored
    // compactly, so this is a copy: a change goes back through DirectoryTree::SetRecord.
    EntryRecord record() const {
        EntryRecord whole;
        RecordStore::Expand(record_, whole);
        return whole;
    }
    // One field's text, without making the whole record.
    std::string_view text(RecordField field) const { return RecordStore::Text(record_, field); }
    // The record as the store keeps it, for the record file's writer.
    StoredRecord storedRecord() const { return record_; }

    // Picture indexes kept for the outline view; they travel with the node when it is moved.
    int imageIndex = 0;
    int selectedImageIndex = 0;

    bool isAncestorOf(const DirectoryNode* other) const;
    // The node and everything below it. Takes no memory, so that it cannot fail.
    std::size_t subtreeSize() const noexcept;

private:
    friend class DirectoryTree;
    DirectoryNode() = default;

    std::string title_;
    DirectoryNode* parent_ = nullptr; // the tree's hidden root for top-level nodes
    std::vector<std::unique_ptr<DirectoryNode>> children_;
    StoredRecord record_ = nullptr; // in the tree's record store
    std::size_t row_ = 0;
};

// A subtree taken out of its tree whole. Its nodes and their records (in the tree's record store)
// stay as they were, so that it can go back where it was: an undo of a deletion keeps it so.
struct DetachedEntry {
    std::unique_ptr<DirectoryNode> node;
    DirectoryNode* parent = nullptr; // the parent it left; none for the top level
    std::size_t row = 0;             // its position among those siblings
    std::size_t size = 0;            // nodes in the subtree, the root included
};

class DirectoryTree {
public:
    DirectoryTree();
    ~DirectoryTree();
    DirectoryTree(DirectoryTree&& other) noexcept;
    DirectoryTree& operator=(DirectoryTree&& other) noexcept;

    // Appends after the last sibling of `reference` (among the top level when it is a top-level
    // node or none). A title is stored as CleanTitle makes it. The tree keeps a copy of the record
    // in its store; none stands for an all-zero record.
    DirectoryNode* AddSiblingEntry(DirectoryNode* reference, std::string_view title,
                                   std::unique_ptr<EntryRecord> record);
    // Appends as the last child of `parent` (as the last top-level node when it is none).
    DirectoryNode* AddChildEntry(DirectoryNode* parent, std::string_view title,
                                 std::unique_ptr<EntryRecord> record);
    // The same append in two steps, for a caller that may announce the change only once it can
    // no longer fail: everything that can run out of memory happens in PrepareChild, and
    // AttachChild cannot fail. A prepared entry that is never attached is simply released.
    struct PreparedEntry {
        DirectoryNode* owner = nullptr; // the parent, or the hidden root for the top level
        std::unique_ptr<DirectoryNode> node;
    };
    PreparedEntry PrepareChild(DirectoryNode* parent, std::string_view title,
                               std::unique_ptr<EntryRecord> record);
    DirectoryNode* AttachChild(PreparedEntry prepared) noexcept;
    // Releases the records of the node's whole subtree and removes it.
    void DeleteEntry(DirectoryNode* node);
    // Takes the node with its subtree out of the tree, releasing nothing: the records stay in
    // this tree's store for as long as the tree is not cleared. Cannot fail.
    DetachedEntry DetachEntry(DirectoryNode* node) noexcept;
    // Puts a subtree detached from this tree back under its parent at its row (at the end when
    // the parent has fewer children now) and leaves `entry` empty. The parent must be in the tree.
    // May throw std::bad_alloc (no room for one more child), changing nothing; never after
    // MakeRoomForChild on that parent.
    DirectoryNode* AttachEntry(DetachedEntry& entry);
    // Room for one more child of `parent` (the top level when none), so that the next
    // AttachEntry or MoveNode to it cannot fail. May throw std::bad_alloc, changing nothing.
    void MakeRoomForChild(DirectoryNode* parent);
    std::size_t EntryCount() const { return count_; }
    // The node at an absolute index; DirectoryError "Index incorrect" outside 0..count-1.
    // Consecutive indices are answered from the node last returned, in constant time.
    DirectoryNode* NodeAtIndex(long long index) const;
    // Releases every record, then removes all nodes.
    void ClearDirectory();

    void SetTitle(DirectoryNode* node, std::string_view title);
    // Gives a node its record (a node read from the outline file gets its record afterwards, an
    // edited entry its new fields). The record is copied into the tree's store.
    void SetRecord(DirectoryNode* node, const EntryRecord& record);
    void SetRecord(DirectoryNode* node, std::unique_ptr<EntryRecord> record);
    // The same from a 758-byte block of the record file, without making an EntryRecord first.
    void SetRecordFromBlock(DirectoryNode* node, const char* block);
    // Gives a node back a record that this tree's store already holds (one a node of it had
    // before), without copying it.
    void SetStoredRecord(DirectoryNode* node, StoredRecord record) { node->record_ = record; }
    // Hands the record of `from` over to `to` (the copy made by a subtree move) as it is stored,
    // without copying it; `from` is left with an all-zero record.
    void HandOverRecord(DirectoryNode* from, DirectoryNode* to);
    // The same for every node of the subtree of `from`, each to the node at the same place in
    // the subtree of `to`, which must have the same shape. Cannot fail.
    void HandOverRecords(DirectoryNode* from, DirectoryNode* to) noexcept;
    // Reorders the children of `parent` (the top level when none) by `order`, which lists the
    // current positions in their new order.
    void ReorderChildren(DirectoryNode* parent, const std::vector<std::size_t>& order);
    // Moves the node, with its subtree, to the end of `parent`'s children (of the top level when
    // none). The caller makes sure that `parent` is neither the node nor below it. May throw
    // std::bad_alloc, changing nothing; never after MakeRoomForChild on that parent.
    void MoveNode(DirectoryNode* node, DirectoryNode* parent);
    // The same, to be the child at `row` of `parent` once moved (the last when `row` is beyond).
    void MoveNode(DirectoryNode* node, DirectoryNode* parent, std::size_t row);
    // Exchanges the whole contents of two trees, nodes and record stores alike: every node keeps
    // its place in memory and its record. Cannot fail.
    void Swap(DirectoryTree& other) noexcept;

    std::size_t topLevelCount() const { return root_->children_.size(); }
    DirectoryNode* topLevel(std::size_t position) const { return root_->children_[position].get(); }
    // The child list of `parent`, or the top level when it is none.
    std::size_t childCountOf(const DirectoryNode* parent) const;
    DirectoryNode* childOf(const DirectoryNode* parent, std::size_t position) const;

    // The node after / before `node` in absolute order, or none.
    static DirectoryNode* NextInOrder(const DirectoryNode* node);
    DirectoryNode* PreviousInOrder(const DirectoryNode* node) const;

private:
    DirectoryNode* Append(DirectoryNode* parent, std::string_view title,
                          std::unique_ptr<EntryRecord> record);
    DirectoryNode* OwnerOf(DirectoryNode* parent) const { return parent ? parent : root_.get(); }
    void Forget() const {
        rememberedNode_ = nullptr;
        rememberedIndex_ = -1;
    }

    std::unique_ptr<DirectoryNode> root_;
    RecordStore records_;
    std::size_t count_ = 0;
    mutable DirectoryNode* rememberedNode_ = nullptr;
    mutable long long rememberedIndex_ = -1;
};

// A title as the tree stores it: CR, LF and zero bytes become spaces and leading spaces and
// TABs are dropped, so that the outline file reads it back as the same title at the same place.
std::string CleanTitle(std::string_view title);

// Calls visit(node, level) for every node in absolute index order (a parent before its
// children), the level 0 at the top. An explicit stack, so that no nesting is too deep.
template <typename Visit> void ForEachWithLevel(const DirectoryTree& tree, Visit visit) {
    std::vector<std::pair<const DirectoryNode*, std::size_t>> stack;
    for (std::size_t i = tree.topLevelCount(); i-- > 0;)
        stack.emplace_back(tree.topLevel(i), 0);
    while (!stack.empty()) {
        const auto [node, level] = stack.back();
        stack.pop_back();
        visit(*node, level);
        for (std::size_t i = node->childCount(); i-- > 0;)
            stack.emplace_back(node->child(i), level + 1);
    }
}

} // namespace kalepo
