/*
 * Implements the node tree behind the outline. Each node owns its children through unique_ptr,
 * points back to its parent, keeps its row equal to its position among its siblings and points
 * into the tree's RecordStore for its record. A hidden root holds the top level, and parent()
 * hides it from callers. Every structural change keeps count_ equal to the number of nodes and
 * calls Forget, so NodeAtIndex's remembered node cannot point to a stale place. Appends and moves
 * reserve room before they change anything, so the step that changes the tree cannot fail.
 */
#include "directory_tree.h"

#include "directory_error.h"

#include <algorithm>

namespace kalepo {

// Each popped node's children are moved onto the stack and its own list cleared before it goes out
// of scope. Its destructor therefore finds no children, so a chain of any depth is freed in a loop
// with no recursion.
DirectoryNode::~DirectoryNode() {
    // Children are torn down from an explicit stack: a file may nest thousands of levels deep.
    std::vector<std::unique_ptr<DirectoryNode>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<DirectoryNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children_)
            pending.push_back(std::move(child));
        node->children_.clear();
    }
}

DirectoryNode* DirectoryNode::parent() const {
    // A top-level node's parent_ is the hidden root, whose own parent_ is null, so this returns
    // none. The hidden root itself also gets none.
    return parent_ && parent_->parent_ ? parent_ : nullptr;
}

// Counts through parent(), so the hidden root is not counted: a top-level node is 0 and its child
// is 1.
int DirectoryNode::level() const {
    int level = 0;
    for (const DirectoryNode* p = parent(); p; p = p->parent())
        ++level;
    return level;
}

bool DirectoryNode::isAncestorOf(const DirectoryNode* other) const {
    // The walk starts at the other node's parent, so a node is never its own ancestor; a null
    // other gives false. It climbs through parent_, so the hidden root counts as an ancestor of
    // every node.
    for (const DirectoryNode* p = other ? other->parent_ : nullptr; p; p = p->parent_) {
        if (p == this)
            return true;
    }
    return false;
}

namespace {

bool IsLineBreakOrZero(char c) {
    return c == '\r' || c == '\n' || c == '\0';
}

} // namespace

// At most two passes. For "\r\nAb", the first pass skips no blanks (CR is not one), finds a break
// and makes "  Ab". The recursive call strips the two spaces, finds no break and returns "Ab".
std::string CleanTitle(std::string_view title) {
    std::size_t start = 0;
    while (start < title.size() && (title[start] == ' ' || title[start] == '\t'))
        ++start;
    bool breaks = false;
    for (std::size_t i = start; i < title.size() && !breaks; ++i)
        breaks = IsLineBreakOrZero(title[i]);
    if (!breaks)
        return std::string(title.substr(start)); // the usual case: one copy, nothing to mend
    // Line breaks become spaces, which may in turn lead the title: clean it again.
    std::string clean(title);
    for (char& c : clean) {
        if (IsLineBreakOrZero(c))
            c = ' ';
    }
    return CleanTitle(clean);
}

// The hidden root always exists; OwnerOf and the top-level accessors rely on root_ never being
// null.
DirectoryTree::DirectoryTree() : root_(new DirectoryNode) {}
DirectoryTree::~DirectoryTree() = default;

DirectoryTree::DirectoryTree(DirectoryTree&& other) noexcept
    : root_(std::move(other.root_)), records_(std::move(other.records_)), count_(other.count_) {
    // The moved-from tree gets a fresh hidden root, so it stays a valid empty tree.
    other.root_.reset(new DirectoryNode);
    other.records_.Clear();
    other.count_ = 0;
    other.Forget();
}

DirectoryTree& DirectoryTree::operator=(DirectoryTree&& other) noexcept {
    if (this != &other) {
        std::swap(root_, other.root_);
        std::swap(records_, other.records_);
        std::swap(count_, other.count_);
        // After the swap, other holds this tree's former nodes and records; clearing it frees them
        // now. Both caches are dropped because they point into the nodes that were swapped.
        other.ClearDirectory();
        Forget();
        other.Forget();
    }
    return *this;
}

DirectoryNode* DirectoryTree::Append(DirectoryNode* parent, std::string_view title,
                                     std::unique_ptr<EntryRecord> record) {
    return AttachChild(PrepareChild(parent, title, std::move(record)));
}

DirectoryTree::PreparedEntry DirectoryTree::PrepareChild(DirectoryNode* parent,
                                                         std::string_view title,
                                                         std::unique_ptr<EntryRecord> record) {
    // The record is copied into the store here, and the owner's capacity is doubled when it is
    // full (0, 1, 2, 4, …). That way the push_back in AttachChild cannot reallocate, provided no
    // other child reaches this owner in between.
    DirectoryNode* owner = parent ? parent : root_.get();
    std::unique_ptr<DirectoryNode> node(new DirectoryNode);
    node->title_ = CleanTitle(title);
    if (record)
        node->record_ = records_.Add(*record);
    // Room for one more child, so that attaching it cannot fail.
    if (owner->children_.size() == owner->children_.capacity())
        owner->children_.reserve(std::max<std::size_t>(1, owner->children_.size() * 2));
    return {owner, std::move(node)};
}

DirectoryNode* DirectoryTree::AttachChild(PreparedEntry prepared) noexcept {
    DirectoryNode* owner = prepared.owner;
    prepared.node->parent_ = owner;
    // The new node is always appended, so its row is the current child count.
    prepared.node->row_ = owner->children_.size();
    DirectoryNode* added = prepared.node.get();
    owner->children_.push_back(std::move(prepared.node));
    ++count_;
    Forget();
    return added;
}

DirectoryNode* DirectoryTree::AddSiblingEntry(DirectoryNode* reference, std::string_view title,
                                              std::unique_ptr<EntryRecord> record) {
    // For a top-level reference, parent() is none, so the new entry goes at the top level.
    return Append(reference ? reference->parent() : nullptr, title, std::move(record));
}

DirectoryNode* DirectoryTree::AddChildEntry(DirectoryNode* parent, std::string_view title,
                                            std::unique_ptr<EntryRecord> record) {
    return Append(parent, title, std::move(record));
}

std::size_t DirectoryNode::subtreeSize() const noexcept {
    // Down to the first child, else on to the next sibling, climbing as far as needed but never
    // above this node: the walk of NextInOrder kept inside the subtree.
    std::size_t size = 1;
    const DirectoryNode* n = this;
    for (;;) {
        if (!n->children_.empty()) {
            n = n->children_.front().get();
            ++size;
            continue;
        }
        // Climbs while n is the last child of its parent, stopping at this. For a node with
        // children A (with child A1) and B: the walk visits A, then A1, climbs to A, goes on to B,
        // climbs to this, and returns 4.
        while (n != this && n->row_ + 1 >= n->parent_->children_.size())
            n = n->parent_;
        if (n == this)
            return size;
        n = n->parent_->children_[n->row_ + 1].get();
        ++size;
    }
}

namespace {

// The node after `n` in absolute order within the subtree of `top`, or none.
DirectoryNode* NextWithin(const DirectoryNode* top, const DirectoryNode* n) {
    // The climb stops at top, so the walk never reaches top's siblings; top with no children gives
    // none at once.
    if (n->childCount() > 0)
        return n->child(0);
    for (; n != top; n = n->parent()) {
        // Below `top`, every node has a parent, `top` itself at the highest.
        const DirectoryNode* up = n->parent();
        if (n->row() + 1 < up->childCount())
            return up->child(n->row() + 1);
    }
    return nullptr;
}

} // namespace

void DirectoryTree::HandOverRecords(DirectoryNode* from, DirectoryNode* to) noexcept {
    // Both walks advance in step and stop when either ends; matching shapes are what pair each
    // node with its counterpart.
    for (DirectoryNode *f = from, *t = to; f && t; f = NextWithin(from, f), t = NextWithin(to, t))
        HandOverRecord(f, t);
}

void DirectoryTree::DeleteEntry(DirectoryNode* node) {
    if (!node)
        return;
    // The DetachedEntry that is returned is discarded at the end of this statement, and that
    // destroys the node and its subtree.
    DetachEntry(node); // the node's destructor releases the subtree without recursion
}

DetachedEntry DirectoryTree::DetachEntry(DirectoryNode* node) noexcept {
    DetachedEntry taken;
    DirectoryNode* owner = node->parent_;
    // parent() is none for a top-level node; AttachEntry's OwnerOf turns that back into the hidden
    // root.
    taken.parent = node->parent();
    taken.row = node->row_;
    // Counted before removal, while the subtree is still whole, so count_ falls by exactly what
    // leaves.
    taken.size = node->subtreeSize();
    auto& siblings = owner->children_;
    taken.node = std::move(siblings[node->row_]);
    // The slot is empty after the move; erasing from a vector of unique_ptr only shifts, and the
    // rows after it are renumbered.
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(node->row_));
    for (std::size_t i = node->row_; i < siblings.size(); ++i)
        siblings[i]->row_ = i;
    // The root keeps pointing to the parent it left, so that parent() still answers within
    // the detached subtree (a walk over it climbs no further than its root).
    count_ -= taken.size;
    Forget();
    return taken;
}

void DirectoryTree::MakeRoomForChild(DirectoryNode* parent) {
    auto& children = OwnerOf(parent)->children_;
    // Doubling, as in PrepareChild, so one more insert fits without reallocating.
    if (children.size() == children.capacity())
        children.reserve(std::max<std::size_t>(1, children.size() * 2));
}

DirectoryNode* DirectoryTree::AttachEntry(DetachedEntry& entry) {
    DirectoryNode* owner = OwnerOf(entry.parent);
    auto& siblings = owner->children_;
    // The row is clamped: a subtree that left row 5 of a parent that now has 3 children lands at
    // row 3, the end.
    const std::size_t row = std::min(entry.row, siblings.size());
    DirectoryNode* node = entry.node.get();
    // Nothing has changed when the insert cannot find room: `entry` still holds the subtree.
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(row), std::move(entry.node));
    node->parent_ = owner;
    for (std::size_t i = row; i < siblings.size(); ++i)
        siblings[i]->row_ = i;
    count_ += entry.size;
    // Resetting entry marks it as attached, so a second AttachEntry with it finds no node.
    entry = DetachedEntry{};
    Forget();
    return node;
}

void DirectoryTree::ClearDirectory() {
    // The tree is made empty (new root, count 0, cache dropped) before the old nodes are freed.
    // The record store is cleared last, once no node of the tree points into it.
    std::unique_ptr<DirectoryNode> old = std::move(root_);
    root_.reset(new DirectoryNode);
    count_ = 0;
    Forget();
    old.reset();
    records_.Clear();
}

DirectoryNode* DirectoryTree::NextInOrder(const DirectoryNode* node) {
    if (!node->children_.empty())
        return node->children_.front().get();
    // The climb uses parent_, so it ends at the hidden root, whose parent_ is null. The last node
    // of the tree gets none.
    for (const DirectoryNode* n = node; n->parent_; n = n->parent_) {
        const auto& siblings = n->parent_->children_;
        if (n->row_ + 1 < siblings.size())
            return siblings[n->row_ + 1].get();
    }
    return nullptr;
}

DirectoryNode* DirectoryTree::PreviousInOrder(const DirectoryNode* node) const {
    // A first child's predecessor is its parent; for the first top-level node, parent() gives
    // none.
    if (node->row_ == 0)
        return node->parent();
    // Otherwise the predecessor is the deepest last descendant of the previous sibling.
    DirectoryNode* n = node->parent_->children_[node->row_ - 1].get();
    while (!n->children_.empty())
        n = n->children_.back().get();
    return n;
}

DirectoryNode* DirectoryTree::NodeAtIndex(long long index) const {
    if (index < 0 || index >= static_cast<long long>(count_))
        throw DirectoryError(std::string(kIndexError));
    DirectoryNode* node = nullptr;
    // A const method that updates the mutable cache. Index 5 right after index 4 costs one
    // NextInOrder step; any other jump walks from index 0, taking index steps.
    if (rememberedNode_ && index == rememberedIndex_) {
        node = rememberedNode_;
    } else if (rememberedNode_ && index == rememberedIndex_ + 1) {
        node = NextInOrder(rememberedNode_);
    } else if (rememberedNode_ && index == rememberedIndex_ - 1) {
        node = PreviousInOrder(rememberedNode_);
    } else {
        // The range check ensures count_ > 0, so the top level has a first node.
        node = root_->children_.front().get();
        for (long long i = 0; i < index; ++i)
            node = NextInOrder(node);
    }
    rememberedNode_ = node;
    rememberedIndex_ = index;
    return node;
}

void DirectoryTree::SetTitle(DirectoryNode* node, std::string_view title) {
    node->title_ = CleanTitle(title);
}

void DirectoryTree::SetRecord(DirectoryNode* node, const EntryRecord& record) {
    // The former record's bytes stay in the store until the tree is cleared: edits are few
    // beside the records a load brings.
    node->record_ = records_.Add(record);
}

void DirectoryTree::SetRecord(DirectoryNode* node, std::unique_ptr<EntryRecord> record) {
    // A null record leaves the node with no stored record, which record() expands as all zero.
    node->record_ = record ? records_.Add(*record) : nullptr;
}

void DirectoryTree::SetRecordFromBlock(DirectoryNode* node, const char* block) {
    node->record_ = records_.AddBlock(block);
}

void DirectoryTree::HandOverRecord(DirectoryNode* from, DirectoryNode* to) {
    // exchange leaves from with none, which reads as all zero.
    to->record_ = std::exchange(from->record_, nullptr);
}

void DirectoryTree::ReorderChildren(DirectoryNode* parent, const std::vector<std::size_t>& order) {
    auto& children = (parent ? parent : root_.get())->children_;
    // A list whose size differs from the child count is ignored without a change.
    if (order.size() != children.size())
        return;
    std::vector<std::unique_ptr<DirectoryNode>> reordered;
    reordered.reserve(children.size());
    // With order {2, 0, 1}, the old child 2 becomes first; rows are renumbered afterwards.
    for (const std::size_t from : order)
        reordered.push_back(std::move(children[from]));
    children = std::move(reordered);
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->row_ = i;
    Forget();
}

void DirectoryTree::MoveNode(DirectoryNode* node, DirectoryNode* parent) {
    // Under the same owner, the row passed here is one past the last after the erase, and the
    // clamp below makes it the end.
    MoveNode(node, parent, OwnerOf(parent)->children_.size());
}

void DirectoryTree::MoveNode(DirectoryNode* node, DirectoryNode* parent, std::size_t row) {
    DirectoryNode* owner = OwnerOf(parent);
    // The only step that can fail comes first: taken out, the node must have room to land.
    if (owner != node->parent_)
        MakeRoomForChild(parent);
    auto& siblings = node->parent_->children_;
    std::unique_ptr<DirectoryNode> taken = std::move(siblings[node->row_]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(node->row_));
    for (std::size_t i = node->row_; i < siblings.size(); ++i)
        siblings[i]->row_ = i;
    auto& children = owner->children_;
    // Clamped after the erase, so a row past the end means the last position.
    const std::size_t at = std::min(row, children.size());
    node->parent_ = owner;
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), std::move(taken));
    for (std::size_t i = at; i < children.size(); ++i)
        children[i]->row_ = i;
    Forget();
}

void DirectoryTree::Swap(DirectoryTree& other) noexcept {
    std::swap(root_, other.root_);
    std::swap(records_, other.records_);
    std::swap(count_, other.count_);
    Forget();
    other.Forget();
}

std::size_t DirectoryTree::childCountOf(const DirectoryNode* parent) const {
    return (parent ? parent : root_.get())->children_.size();
}

DirectoryNode* DirectoryTree::childOf(const DirectoryNode* parent, std::size_t position) const {
    // position must be below childCountOf(parent); it is not checked.
    return (parent ? parent : root_.get())->children_[position].get();
}

} // namespace kalepo
