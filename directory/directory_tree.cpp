#include "directory_tree.h"

#include "directory_error.h"

#include <algorithm>

namespace kalepo {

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
    return parent_ && parent_->parent_ ? parent_ : nullptr;
}

int DirectoryNode::level() const {
    int level = 0;
    for (const DirectoryNode* p = parent(); p; p = p->parent())
        ++level;
    return level;
}

bool DirectoryNode::isAncestorOf(const DirectoryNode* other) const {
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

DirectoryTree::DirectoryTree() : root_(new DirectoryNode) {}
DirectoryTree::~DirectoryTree() = default;

DirectoryTree::DirectoryTree(DirectoryTree&& other) noexcept
    : root_(std::move(other.root_)), records_(std::move(other.records_)), count_(other.count_) {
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
    prepared.node->row_ = owner->children_.size();
    DirectoryNode* added = prepared.node.get();
    owner->children_.push_back(std::move(prepared.node));
    ++count_;
    Forget();
    return added;
}

DirectoryNode* DirectoryTree::AddSiblingEntry(DirectoryNode* reference, std::string_view title,
                                              std::unique_ptr<EntryRecord> record) {
    return Append(reference ? reference->parent() : nullptr, title, std::move(record));
}

DirectoryNode* DirectoryTree::AddChildEntry(DirectoryNode* parent, std::string_view title,
                                            std::unique_ptr<EntryRecord> record) {
    return Append(parent, title, std::move(record));
}

std::size_t DirectoryNode::subtreeSize() const {
    std::size_t size = 0;
    std::vector<const DirectoryNode*> stack{this};
    while (!stack.empty()) {
        const DirectoryNode* n = stack.back();
        stack.pop_back();
        ++size;
        for (const auto& child : n->children_)
            stack.push_back(child.get());
    }
    return size;
}

void DirectoryTree::DeleteEntry(DirectoryNode* node) {
    if (!node)
        return;
    DirectoryNode* owner = node->parent_;
    const std::size_t removed = node->subtreeSize();
    auto& siblings = owner->children_;
    std::unique_ptr<DirectoryNode> taken = std::move(siblings[node->row_]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(node->row_));
    for (std::size_t i = node->row_; i < siblings.size(); ++i)
        siblings[i]->row_ = i;
    count_ -= removed;
    Forget();
    taken.reset(); // the node's destructor releases the subtree without recursion
}

void DirectoryTree::ClearDirectory() {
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
    for (const DirectoryNode* n = node; n->parent_; n = n->parent_) {
        const auto& siblings = n->parent_->children_;
        if (n->row_ + 1 < siblings.size())
            return siblings[n->row_ + 1].get();
    }
    return nullptr;
}

DirectoryNode* DirectoryTree::PreviousInOrder(const DirectoryNode* node) const {
    if (node->row_ == 0)
        return node->parent();
    DirectoryNode* n = node->parent_->children_[node->row_ - 1].get();
    while (!n->children_.empty())
        n = n->children_.back().get();
    return n;
}

DirectoryNode* DirectoryTree::NodeAtIndex(long long index) const {
    if (index < 0 || index >= static_cast<long long>(count_))
        throw DirectoryError(std::string(kIndexError));
    DirectoryNode* node = nullptr;
    if (rememberedNode_ && index == rememberedIndex_) {
        node = rememberedNode_;
    } else if (rememberedNode_ && index == rememberedIndex_ + 1) {
        node = NextInOrder(rememberedNode_);
    } else if (rememberedNode_ && index == rememberedIndex_ - 1) {
        node = PreviousInOrder(rememberedNode_);
    } else {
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
    node->record_ = record ? records_.Add(*record) : nullptr;
}

void DirectoryTree::SetRecordFromBlock(DirectoryNode* node, const char* block) {
    node->record_ = records_.AddBlock(block);
}

void DirectoryTree::HandOverRecord(DirectoryNode* from, DirectoryNode* to) {
    to->record_ = std::exchange(from->record_, nullptr);
}

void DirectoryTree::ReorderChildren(DirectoryNode* parent, const std::vector<std::size_t>& order) {
    auto& children = (parent ? parent : root_.get())->children_;
    if (order.size() != children.size())
        return;
    std::vector<std::unique_ptr<DirectoryNode>> reordered;
    reordered.reserve(children.size());
    for (const std::size_t from : order)
        reordered.push_back(std::move(children[from]));
    children = std::move(reordered);
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->row_ = i;
    Forget();
}

void DirectoryTree::MoveNode(DirectoryNode* node, DirectoryNode* parent) {
    DirectoryNode* owner = parent ? parent : root_.get();
    auto& siblings = node->parent_->children_;
    std::unique_ptr<DirectoryNode> taken = std::move(siblings[node->row_]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(node->row_));
    for (std::size_t i = node->row_; i < siblings.size(); ++i)
        siblings[i]->row_ = i;
    node->parent_ = owner;
    node->row_ = owner->children_.size();
    owner->children_.push_back(std::move(taken));
    Forget();
}

std::size_t DirectoryTree::childCountOf(const DirectoryNode* parent) const {
    return (parent ? parent : root_.get())->children_.size();
}

DirectoryNode* DirectoryTree::childOf(const DirectoryNode* parent, std::size_t position) const {
    return (parent ? parent : root_.get())->children_[position].get();
}

} // namespace kalepo
