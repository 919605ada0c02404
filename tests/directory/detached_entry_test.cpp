// Subtrees taken out of the tree whole and put back where they were, as the window's undo does:
// the very nodes come back, each with the record it had, and the tree's count, rows and absolute
// index are as before.

#include "directory/directory_tree.h"
#include "tree_builder.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace kalepo {
namespace {

using testing::MakeTree;
using testing::Shape;

constexpr const char* kOutline = "A\n\tA1\n\tA2\n\t\tA21\n\t\tA22\n\tA3\nB\n\tB1\nC";

// Every node in absolute order, with the record it holds as the store keeps it.
std::vector<std::pair<DirectoryNode*, StoredRecord>> Nodes(const DirectoryTree& tree) {
    std::vector<std::pair<DirectoryNode*, StoredRecord>> nodes;
    for (std::size_t i = 0; i < tree.EntryCount(); ++i) {
        DirectoryNode* node = tree.NodeAtIndex(static_cast<long long>(i));
        nodes.emplace_back(node, node->storedRecord());
    }
    return nodes;
}

DirectoryNode* Find(const DirectoryTree& tree, std::string_view title) {
    for (std::size_t i = 0; i < tree.EntryCount(); ++i) {
        DirectoryNode* node = tree.NodeAtIndex(static_cast<long long>(i));
        if (node->title() == title)
            return node;
    }
    return nullptr;
}

struct DetachCase {
    const char* title; // the subtree's root
    const char* left;  // the tree without it
    std::size_t size;
};

void PrintTo(const DetachCase& c, std::ostream* os) {
    *os << c.title;
}

class DetachAndAttach : public ::testing::TestWithParam<DetachCase> {};

TEST_P(DetachAndAttach, BringsBackTheSameNodesWithTheirRecordsAtTheirPlace) {
    DirectoryTree tree = MakeTree(kOutline);
    const auto before = Nodes(tree);
    const std::string shape = Shape(tree);
    DirectoryNode* root = Find(tree, GetParam().title);
    DirectoryNode* parent = root->parent();
    const std::size_t row = root->row();

    DetachedEntry detached = tree.DetachEntry(root);
    EXPECT_EQ(Shape(tree), GetParam().left);
    EXPECT_EQ(tree.EntryCount(), before.size() - GetParam().size);
    EXPECT_EQ(detached.node.get(), root);
    EXPECT_EQ(detached.parent, parent);
    EXPECT_EQ(detached.row, row);
    EXPECT_EQ(detached.size, GetParam().size);
    // Out of the tree, the subtree is whole and every record is still readable.
    EXPECT_EQ(root->subtreeSize(), GetParam().size);
    EXPECT_EQ(root->record().TelPrive.text(), GetParam().title);

    EXPECT_EQ(tree.AttachEntry(detached), root);
    EXPECT_EQ(detached.node, nullptr);
    EXPECT_EQ(Shape(tree), shape);
    EXPECT_EQ(Nodes(tree), before);
    for (const auto& [node, record] : before)
        EXPECT_EQ(node->record().TelPrive.text(), node->title());
    // Rows renumbered on both sides of the place.
    for (std::size_t i = 0; i < tree.childCountOf(parent); ++i)
        EXPECT_EQ(tree.childOf(parent, i)->row(), i);
}

INSTANTIATE_TEST_SUITE_P(Places, DetachAndAttach,
                         ::testing::Values(DetachCase{"A", "B .B1 C", 6},
                                           DetachCase{"B", "A .A1 .A2 ..A21 ..A22 .A3 C", 2},
                                           DetachCase{"C", "A .A1 .A2 ..A21 ..A22 .A3 B .B1", 1},
                                           DetachCase{"A1", "A .A2 ..A21 ..A22 .A3 B .B1 C", 1},
                                           DetachCase{"A2", "A .A1 .A3 B .B1 C", 3},
                                           DetachCase{"A22", "A .A1 .A2 ..A21 .A3 B .B1 C", 1}),
                         [](const auto& info) { return std::string(info.param.title); });

// Detached subtrees come back in the reverse order they left, each to the tree it was taken
// from: the chain of steps of an undo.
TEST(DetachedEntry, SeveralComeBackInTheReverseOrder) {
    DirectoryTree tree = MakeTree(kOutline);
    const auto before = Nodes(tree);
    DetachedEntry a21 = tree.DetachEntry(Find(tree, "A21"));
    DetachedEntry a = tree.DetachEntry(Find(tree, "A"));
    DetachedEntry b1 = tree.DetachEntry(Find(tree, "B1"));
    EXPECT_EQ(Shape(tree), "B C");
    EXPECT_EQ(tree.EntryCount(), 2u);
    tree.AttachEntry(b1);
    tree.AttachEntry(a);
    tree.AttachEntry(a21);
    EXPECT_EQ(Nodes(tree), before);
    EXPECT_EQ(tree.NodeAtIndex(8)->title(), "C");
}

TEST(DetachedEntry, GoesLastWhenItsParentHasFewerChildrenNow) {
    DirectoryTree tree = MakeTree("P\n\tX\n\tY\n\tZ");
    DetachedEntry z = tree.DetachEntry(Find(tree, "Z"));
    tree.DeleteEntry(Find(tree, "Y"));
    EXPECT_EQ(tree.AttachEntry(z)->row(), 1u);
    EXPECT_EQ(Shape(tree), "P .X .Z");
}

// A deleted subtree's nodes are released; a detached one's are the caller's to keep, and are
// released with it when dropped.
TEST(DetachedEntry, DroppedIsReleasedWithoutTouchingTheTree) {
    DirectoryTree tree = MakeTree(kOutline);
    { const DetachedEntry gone = tree.DetachEntry(Find(tree, "A")); }
    EXPECT_EQ(Shape(tree), "B .B1 C");
    EXPECT_EQ(tree.NodeAtIndex(2)->record().TelPrive.text(), "C");
}

TEST(DetachedEntry, NestingOfAnyDepthIsCountedAndReleasedWithoutRecursion) {
    DirectoryTree tree;
    DirectoryNode* top = tree.AddChildEntry(nullptr, "top", nullptr);
    DirectoryNode* node = top;
    for (int level = 0; level < 300000; ++level)
        node = tree.AddChildEntry(node, "x", nullptr);
    tree.AddChildEntry(nullptr, "after", nullptr);
    DetachedEntry detached = tree.DetachEntry(top);
    EXPECT_EQ(detached.size, 300001u);
    EXPECT_EQ(tree.EntryCount(), 1u);
    tree.AttachEntry(detached);
    EXPECT_EQ(tree.EntryCount(), 300002u);
    EXPECT_EQ(tree.NodeAtIndex(300000), node);
    detached = tree.DetachEntry(top);
}

// The records of a subtree go, node for node, to another of the same shape: how a move made by
// copying the subtree is taken back.
TEST(DirectoryTree, HandOverRecordsGoesNodeForNode) {
    DirectoryTree tree = MakeTree("A\n\tA1\n\t\tA11\n\tA2\nB\n\tB1\n\t\tB11\n\tB2");
    DirectoryNode* a = Find(tree, "A");
    DirectoryNode* b = Find(tree, "B");
    std::map<std::string, StoredRecord> of;
    for (const auto& [node, record] : Nodes(tree))
        of[node->title()] = record;
    DetachedEntry detachedB = tree.DetachEntry(b); // either side may be out of the tree
    tree.HandOverRecords(a, b);
    for (const char* title : {"A", "A1", "A11", "A2"})
        EXPECT_EQ(Find(tree, title)->storedRecord(), nullptr) << title;
    EXPECT_EQ(b->storedRecord(), of["A"]);
    EXPECT_EQ(b->child(0)->storedRecord(), of["A1"]);
    EXPECT_EQ(b->child(0)->child(0)->storedRecord(), of["A11"]);
    EXPECT_EQ(b->child(1)->storedRecord(), of["A2"]);
    tree.HandOverRecords(b, a);
    EXPECT_EQ(Find(tree, "A11")->record().TelPrive.text(), "A11");
    EXPECT_EQ(Find(tree, "A2")->record().TelPrive.text(), "A2");
}

struct RowMoveCase {
    const char* node;
    const char* parent; // "" for the top level
    std::size_t row;
    const char* shape;
};

void PrintTo(const RowMoveCase& c, std::ostream* os) {
    *os << c.node << " to " << c.parent << "/" << c.row;
}

class MoveToRow : public ::testing::TestWithParam<RowMoveCase> {};

TEST_P(MoveToRow, PutsTheNodeAtThatRowOfItsNewParent) {
    DirectoryTree tree = MakeTree("A\n\tA1\n\tA2\n\tA3\nB\n\tB1\nC");
    DirectoryNode* node = Find(tree, GetParam().node);
    DirectoryNode* parent = *GetParam().parent ? Find(tree, GetParam().parent) : nullptr;
    tree.MoveNode(node, parent, GetParam().row);
    EXPECT_EQ(Shape(tree), GetParam().shape);
    EXPECT_EQ(node->parent(), parent);
    for (std::size_t i = 0; i < tree.childCountOf(parent); ++i)
        EXPECT_EQ(tree.childOf(parent, i)->row(), i);
    EXPECT_EQ(node->record().TelPrive.text(), GetParam().node);
}

INSTANTIATE_TEST_SUITE_P(Places, MoveToRow,
                         ::testing::Values(RowMoveCase{"A3", "A", 0, "A .A3 .A1 .A2 B .B1 C"},
                                           RowMoveCase{"A1", "A", 2, "A .A2 .A3 .A1 B .B1 C"},
                                           RowMoveCase{"A1", "A", 1, "A .A2 .A1 .A3 B .B1 C"},
                                           RowMoveCase{"A2", "B", 0, "A .A1 .A3 B .A2 .B1 C"},
                                           RowMoveCase{"B1", "", 1, "A .A1 .A2 .A3 B1 B C"},
                                           RowMoveCase{"C", "A", 99, "A .A1 .A2 .A3 .C B .B1"}));

// Swapped trees keep their nodes and records where they are: the window's import step holds
// the former tree whole this way.
TEST(DirectoryTree, SwapExchangesNodesAndStores) {
    DirectoryTree first = MakeTree("A\n\tA1");
    DirectoryTree second = MakeTree("X\nY\nZ");
    const auto firstNodes = Nodes(first);
    const auto secondNodes = Nodes(second);
    first.Swap(second);
    EXPECT_EQ(Nodes(first), secondNodes);
    EXPECT_EQ(Nodes(second), firstNodes);
    EXPECT_EQ(first.EntryCount(), 3u);
    EXPECT_EQ(second.NodeAtIndex(1)->record().TelPrive.text(), "A1");
    EXPECT_EQ(first.NodeAtIndex(2)->record().TelPrive.text(), "Z");
}

} // namespace
} // namespace kalepo
