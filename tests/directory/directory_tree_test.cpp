/*
 * Checks how DirectoryTree places new entries, numbers rows, maps an absolute depth-first index to
 * a node, and deletes, clears and moves subtrees, and how CleanTitle filters a title. Trees are
 * built from tab-indented outlines by MakeTree and compared through Shape, which lists titles in
 * absolute order with one dot per nesting level. Some cases call NodeAtIndex before a change and
 * check a later lookup, because the tree remembers the last node a lookup reached and must forget
 * or follow it. The deep-nesting case needs adding, indexing and clearing to cope with half a
 * million levels.
 */
#include "directory/directory_error.h"
#include "directory/directory_tree.h"
#include "tree_builder.h"

#include <gtest/gtest.h>

namespace kalepo {
namespace {

using testing::MakeTree;
using testing::Shape;

// Fresh empty record for each added entry; these tests look only at titles and places, never at
// record contents.
std::unique_ptr<EntryRecord> NewRecord() {
    return std::make_unique<EntryRecord>();
}

// The reference node only picks which sibling list gets the new node: D is appended after C
// although A was given, and Z after Y although X was given.
TEST(DirectoryTree, SiblingGoesAfterTheLastSiblingNotAfterTheReference) {
    DirectoryTree tree = MakeTree("A\nB\nC");
    tree.AddSiblingEntry(tree.topLevel(0), "D", NewRecord());
    EXPECT_EQ(Shape(tree), "A B C D");

    DirectoryTree nested = MakeTree("P\n\tX\n\tY\nQ");
    nested.AddSiblingEntry(nested.topLevel(0)->child(0), "Z", NewRecord());
    EXPECT_EQ(Shape(nested), "P .X .Y .Z Q");
}

TEST(DirectoryTree, ChildGoesLastAmongChildren) {
    DirectoryTree tree = MakeTree("P\n\tX\n\tY");
    tree.AddChildEntry(tree.topLevel(0), "Z", NewRecord());
    EXPECT_EQ(Shape(tree), "P .X .Y .Z");
    // Row is the zero-based place among siblings, so the third child of P reports 2.
    EXPECT_EQ(tree.topLevel(0)->child(2)->row(), 2u);
}

// A null reference adds at the top level; on an empty tree the new node becomes absolute index 0
// and has no parent.
TEST(DirectoryTree, FirstSiblingOfAnEmptyTreeIsIndexZero) {
    DirectoryTree tree;
    DirectoryNode* node = tree.AddSiblingEntry(nullptr, "Seul", NewRecord());
    EXPECT_EQ(tree.EntryCount(), 1u);
    EXPECT_EQ(tree.NodeAtIndex(0), node);
    EXPECT_EQ(node->parent(), nullptr);
}

// The absolute index counts depth-first with each parent before its children: A=0, A1=1, A2=2,
// B=3; adding A3 under A puts it at 3 and pushes B to 4.
TEST(DirectoryTree, AbsoluteIndexIsDepthFirstParentFirst) {
    DirectoryTree tree = MakeTree("A\n\tA1\n\tA2\nB");
    EXPECT_EQ(tree.NodeAtIndex(3)->title(), "B");
    tree.AddChildEntry(tree.topLevel(0), "A3", NewRecord());
    EXPECT_EQ(tree.NodeAtIndex(3)->title(), "A3");
    EXPECT_EQ(tree.NodeAtIndex(4)->title(), "B");
}

// Removing A takes A1, A2 and A3 with it, and B's row is renumbered from 1 to 0.
TEST(DirectoryTree, DeleteTakesTheWholeSubtree) {
    DirectoryTree tree = MakeTree("A\n\tA1\n\tA2\n\tA3\nB");
    tree.DeleteEntry(tree.topLevel(0));
    EXPECT_EQ(tree.EntryCount(), 1u);
    EXPECT_EQ(Shape(tree), "B");
    EXPECT_EQ(tree.NodeAtIndex(0)->row(), 0u);
}

TEST(DirectoryTree, IndexOutsideTheTreeIsAnError) {
    DirectoryTree tree = MakeTree("A\nB");
    // Indexes below zero, equal to EntryCount or far past it all throw DirectoryError with this
    // message; the signed type lets -1 reach the check.
    for (const long long bad : {-1LL, 2LL, 1000LL}) {
        try {
            tree.NodeAtIndex(bad);
            ADD_FAILURE() << bad;
        } catch (const DirectoryError& e) {
            EXPECT_STREQ(e.what(), "Index incorrect");
        }
    }
    EXPECT_THROW(DirectoryTree().NodeAtIndex(0), DirectoryError);
}

TEST(DirectoryTree, WalksForwardsAndBackwardsFromTheRememberedNode) {
    DirectoryTree tree = MakeTree("A\n\tA1\n\t\tA11\n\tA2\nB\n\tB1\nC");
    const std::string forwards = Shape(tree);
    std::string backwards;
    // Walks from the last index to the first, so each lookup is one step back from the node the
    // previous one reached; prepending titles must rebuild the forward order, without the depth
    // dots.
    for (long long i = static_cast<long long>(tree.EntryCount()) - 1; i >= 0; --i)
        backwards = tree.NodeAtIndex(i)->title() + (backwards.empty() ? "" : " ") + backwards;
    EXPECT_EQ(forwards, "A .A1 ..A11 .A2 B .B1 C");
    EXPECT_EQ(backwards, "A A1 A11 A2 B B1 C");
    // An add forgets the remembered node: the next lookup is still right.
    tree.NodeAtIndex(4);
    tree.AddChildEntry(tree.topLevel(0), "A3", NewRecord());
    EXPECT_EQ(tree.NodeAtIndex(5)->title(), "B");
}

TEST(DirectoryTree, ClearRemovesEverything) {
    DirectoryTree tree = MakeTree("A\n\tA1\nB");
    tree.ClearDirectory();
    EXPECT_EQ(tree.EntryCount(), 0u);
    EXPECT_EQ(tree.topLevelCount(), 0u);
}

TEST(DirectoryTree, NestingOfAnyDepthIsReleasedWithoutRecursion) {
    DirectoryTree tree;
    DirectoryNode* node = nullptr;
    // Each new node goes under the previous one, so the last node added is the deepest and sits at
    // absolute index 499999; ClearDirectory must then release this whole chain without recursing.
    for (int level = 0; level < 500000; ++level)
        node = tree.AddChildEntry(node, "x", NewRecord());
    EXPECT_EQ(tree.EntryCount(), 500000u);
    EXPECT_EQ(tree.NodeAtIndex(499999), node);
    tree.ClearDirectory();
    EXPECT_EQ(tree.EntryCount(), 0u);
}

struct TitleCase {
    const char* given;
    const char* stored;
};

class CleanTitleTest : public ::testing::TestWithParam<TitleCase> {};

// Leading blanks and line ends are dropped, each inner CR or LF becomes one space (CR LF gives
// two), while trailing blanks and inner tabs stay; empty stays empty.
TEST_P(CleanTitleTest, KeepsOutWhatTheOutlineFileCannotHold) {
    EXPECT_EQ(CleanTitle(GetParam().given), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, CleanTitleTest,
                         ::testing::Values(TitleCase{"Paul", "Paul"},
                                           TitleCase{"  \tPaul ", "Paul "},
                                           TitleCase{"Paul\r\nMarie", "Paul  Marie"},
                                           TitleCase{"\nPaul", "Paul"}, TitleCase{"a\tb", "a\tb"},
                                           TitleCase{"", ""}));

TEST(CleanTitleTest, ZeroByteBecomesASpace) {
    // The length 3 is given explicitly so the zero byte reaches CleanTitle instead of ending the
    // literal.
    EXPECT_EQ(CleanTitle(std::string_view("a\0b", 3)), "a b");
}

// A move keeps the node itself (its record, its children) and renumbers both sibling lists,
// so that the absolute index and the remembered node of a walk follow it.
TEST(DirectoryTree, MoveNodeTakesTheSubtreeToTheEndOfItsNewParent) {
    // A2 moves with its child A21 to the end of B's children; A1 closes the gap at row 0 and A2
    // takes row 1 under B.
    DirectoryTree tree = MakeTree("A\n\tA1\n\tA2\n\t\tA21\nB\n\tB1");
    DirectoryNode* a1 = tree.topLevel(0)->child(0);
    DirectoryNode* a2 = tree.topLevel(0)->child(1);
    EXPECT_EQ(tree.NodeAtIndex(3)->title(), "A21"); // remembered before the move
    tree.MoveNode(a2, tree.topLevel(1));
    EXPECT_EQ(Shape(tree), "A .A1 B .B1 .A2 ..A21");
    EXPECT_EQ(a1->row(), 0u);
    EXPECT_EQ(a2->row(), 1u);
    EXPECT_EQ(a2->parent(), tree.topLevel(1));
    EXPECT_EQ(a2->record().TelPrive.text(), "A2");
    EXPECT_EQ(tree.EntryCount(), 6u);
    // After the move index 3 holds B1 (A, A1, B, B1), so the A21 remembered before the move is not
    // returned.
    EXPECT_EQ(tree.NodeAtIndex(3)->title(), "B1");

    // A null parent sends A1 to the end of the top level, behind A and B, so its row is 2.
    tree.MoveNode(a1, nullptr);
    EXPECT_EQ(Shape(tree), "A B .B1 .A2 ..A21 A1");
    EXPECT_EQ(a1->parent(), nullptr);
    EXPECT_EQ(a1->row(), 2u);
}

} // namespace
} // namespace kalepo
