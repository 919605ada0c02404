/*
 * Tests the subtree operations of TDATreeView on its own DirectoryModel: delete, cut and paste,
 * and copy. The fixture builds P(A(A1(A1a),A2),B),T(T1), saves each node's stored record by title
 * and logs the title of every OnDeleteNode call. A cut only marks a pending node. A paste moves
 * the marked subtree under the target, or to top level for an invalid index, and reports the old
 * nodes as deleted. The mark is dropped by a paste, a cut of no node, the node's deletion, a model
 * reset or setModel. Results are compared as whole Shape strings.
 */
#include "outline/tda_tree_view.h"
#include "outline_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kalepo {
namespace {

using test::AddNode;
using test::Find;
using test::Shape;

// A gets image indices 3 and 4 so a paste can be checked to carry them to the new node.
class SubtreeMovesTest : public ::testing::Test {
protected:
    void SetUp() override {
        p = AddNode(model, nullptr, "P");
        a = AddNode(model, p, "A");
        a1 = AddNode(model, a, "A1");
        AddNode(model, a1, "A1a");
        AddNode(model, a, "A2");
        AddNode(model, p, "B");
        t = AddNode(model, nullptr, "T");
        AddNode(model, t, "T1");
        a->imageIndex = 3;
        a->selectedImageIndex = 4;
        // Walks the tree in absolute order. The titles are unique, so no map key is overwritten.
        for (DirectoryNode* n = model.tree().topLevel(0); n; n = DirectoryTree::NextInOrder(n))
            records[n->title()] = n->storedRecord();
        // The default handler also checks that the sender is this view.
        view.OnDeleteNode = [this](TDATreeView* sender, DirectoryNode* node) {
            EXPECT_EQ(sender, &view);
            deleted.push_back(node->title());
        };
    }

    // Lets parameterized cases name a target by title.
    QModelIndex at(const char* title) const { return model.indexOf(Find(model.tree(), title)); }

    // view must stay declared before model, because model is bound to the view's model when the
    // fixture is built.
    TDATreeView view;
    DirectoryModel& model = *view.directoryModel();
    DirectoryNode* p = nullptr;
    DirectoryNode* a = nullptr;
    DirectoryNode* a1 = nullptr;
    DirectoryNode* t = nullptr;
    std::map<std::string, StoredRecord> records;
    std::vector<std::string> deleted;
};

TEST_F(SubtreeMovesTest, DeleteSubtreeGoesChildrenFirstLastToFirst) {
    // Removed through the model before the checking handler is set. The expected order below then
    // starts from P(A(A1,A2),B) and has no A1a.
    model.deleteEntry(Find(model.tree(), "A1a"));
    // At each call the node must still be reachable by index and by its row, yet already
    // childless. This proves that children go before their parent.
    view.OnDeleteNode = [this](TDATreeView*, DirectoryNode* node) {
        // Still in the tree, with its children already gone.
        EXPECT_EQ(model.nodeOf(model.indexOf(node)), node);
        EXPECT_EQ(model.tree().childOf(node->parent(), node->row()), node);
        EXPECT_EQ(node->childCount(), 0u);
        deleted.push_back(node->title());
    };

    view.DeleteSubtree(model.indexOf(p));

    // P's children go last to first: B, then A's subtree (A2, A1, A), and P comes last.
    EXPECT_EQ(deleted, (std::vector<std::string>{"B", "A2", "A1", "A", "P"}));
    EXPECT_EQ(Shape(model.tree()), "T(T1)");
}

TEST_F(SubtreeMovesTest, CutAndPasteMovesTheSubtreeWithItsRecords) {
    // Expanded so the pasted copy can be checked to come back collapsed.
    view.expand(model.indexOf(p));
    view.expand(model.indexOf(a));
    view.expand(model.indexOf(a1));

    ASSERT_TRUE(view.CutNode(model.indexOf(a)));
    EXPECT_EQ(Shape(model.tree()), "P(A(A1(A1a),A2),B),T(T1)"); // a mark changes nothing
    // The subtree is appended as T's last child, after T1.
    ASSERT_TRUE(view.PasteNode(model.indexOf(t)));

    EXPECT_EQ(Shape(model.tree()), "P(B),T(T1,A(A1(A1a),A2))");
    EXPECT_FALSE(view.pendingNode().isValid());
    // The original A is reported in the same children-first order: A2, then A1a, A1, and A last.
    EXPECT_EQ(deleted, (std::vector<std::string>{"A2", "A1a", "A1", "A"}));
    const DirectoryNode* copy = t->child(1);
    EXPECT_EQ(copy->imageIndex, 3);
    EXPECT_EQ(copy->selectedImageIndex, 4);
    for (const char* title : {"A", "A1", "A1a", "A2"}) {
        const DirectoryNode* node = Find(model.tree(), title);
        // Each moved node's stored record compares equal to the one saved in SetUp.
        EXPECT_EQ(node->storedRecord(), records[title]) << title;
        EXPECT_EQ(node->record().TelPrive.text(), title);
        EXPECT_FALSE(view.isExpanded(model.indexOf(node))) << title;
    }
}

TEST_F(SubtreeMovesTest, PasteWithoutTargetMakesTheLastTopLevelNode) {
    ASSERT_TRUE(view.CutNode(model.indexOf(a)));
    // With an invalid target, A becomes the last top-level node, after T.
    ASSERT_TRUE(view.PasteNode(QModelIndex()));
    EXPECT_EQ(Shape(model.tree()), "P(B),T(T1),A(A1(A1a),A2)");
}

TEST_F(SubtreeMovesTest, PasteToOwnParentPutsTheNodeLastAmongItsSiblings) {
    ASSERT_TRUE(view.CutNode(model.indexOf(a)));
    // A is taken out and appended again, so it ends up after B.
    ASSERT_TRUE(view.PasteNode(model.indexOf(p)));
    EXPECT_EQ(Shape(model.tree()), "P(B,A(A1(A1a),A2)),T(T1)");
}

TEST_F(SubtreeMovesTest, PasteWithNothingPendingChangesNothing) {
    EXPECT_FALSE(view.PasteNode(model.indexOf(t)));
    ASSERT_TRUE(view.CutNode(model.indexOf(a)));
    ASSERT_TRUE(view.PasteNode(model.indexOf(t)));
    const std::string after = Shape(model.tree());

    // The mark was cleared by the successful paste, so nothing is pasted here.
    EXPECT_FALSE(view.PasteNode(model.indexOf(p)));
    EXPECT_EQ(Shape(model.tree()), after);
}

TEST_F(SubtreeMovesTest, ASecondCutDropsTheFirstMarkAndKeepsItsSubtree) {
    ASSERT_TRUE(view.CutNode(model.indexOf(a)));
    // The second cut replaces the mark on A; nothing is deleted, and A's subtree stays in place.
    ASSERT_TRUE(view.CutNode(model.indexOf(t)));

    EXPECT_EQ(Shape(model.tree()), "P(A(A1(A1a),A2),B),T(T1)");
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(view.pendingNode(), model.indexOf(t));
    // T is outside its own subtree, so it may go under A1, after A1a.
    ASSERT_TRUE(view.PasteNode(model.indexOf(a1)));
    EXPECT_EQ(Shape(model.tree()), "P(A(A1(A1a,T(T1)),A2),B)");
}

TEST_F(SubtreeMovesTest, CutOfNoNodeClearsTheMark) {
    ASSERT_TRUE(view.CutNode(model.indexOf(a)));
    EXPECT_FALSE(view.CutNode(QModelIndex()));
    EXPECT_FALSE(view.pendingNode().isValid());
    EXPECT_FALSE(view.PasteNode(model.indexOf(t)));
}

// Targets are A itself and nodes under it.
class PasteIntoOwnSubtreeTest : public SubtreeMovesTest,
                                public ::testing::WithParamInterface<const char*> {};

TEST_P(PasteIntoOwnSubtreeTest, IsRefusedAndKeepsTheMark) {
    ASSERT_TRUE(view.CutNode(model.indexOf(a)));

    EXPECT_FALSE(view.PasteNode(at(GetParam())));

    EXPECT_EQ(Shape(model.tree()), "P(A(A1(A1a),A2),B),T(T1)");
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(view.pendingNode(), model.indexOf(a));
    // A's record stays untouched by the refused paste.
    EXPECT_EQ(a->storedRecord(), records["A"]);
}

INSTANTIATE_TEST_SUITE_P(Targets, PasteIntoOwnSubtreeTest, ::testing::Values("A", "A1", "A1a"));

TEST_F(SubtreeMovesTest, PendingNodeDeletedByOtherMeansIsNotPasted) {
    ASSERT_TRUE(view.CutNode(model.indexOf(a1)));
    // Deleting A takes the marked A1 with it.
    model.deleteEntry(a);

    EXPECT_FALSE(view.pendingNode().isValid());
    EXPECT_FALSE(view.PasteNode(model.indexOf(t)));
    EXPECT_EQ(Shape(model.tree()), "P(B),T(T1)");
}

TEST_F(SubtreeMovesTest, ModelResetForgetsThePendingNode) {
    ASSERT_TRUE(view.CutNode(model.indexOf(a)));
    DirectoryTree loaded;
    // Added with no record, through the tree itself rather than the model.
    loaded.AddChildEntry(nullptr, "X", nullptr);
    model.replaceTree(std::move(loaded));

    // The mark on A does not survive replaceTree, so X is not a paste target for it.
    EXPECT_FALSE(view.PasteNode(model.index(0, 0)));
    EXPECT_EQ(Shape(model.tree()), "X");

    ASSERT_TRUE(view.CutNode(model.index(0, 0)));
    // The same holds for a mark on X when the directory is cleared.
    model.clearDirectory();
    EXPECT_FALSE(view.PasteNode(QModelIndex()));
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(SubtreeMovesTest, NodesOfAnotherModelAreRefused) {
    DirectoryModel other;
    DirectoryNode* stranger = AddNode(other, nullptr, "S");

    EXPECT_FALSE(view.CutNode(other.indexOf(stranger)));
    ASSERT_TRUE(view.CutNode(model.indexOf(a)));
    EXPECT_FALSE(view.PasteNode(other.indexOf(stranger)));
    // A copy whose target lies in another model is refused as well.
    EXPECT_FALSE(view.CopySubtree(model.indexOf(a), other.indexOf(stranger)));
    EXPECT_EQ(Shape(model.tree()), "P(A(A1(A1a),A2),B),T(T1)");
    EXPECT_EQ(Shape(other.tree()), "S");
}

// The window may hand the view a model of its own: marks on the former model's nodes are gone.
TEST(ViewModelTest, ASetModelReplacesTheDirectoryAndForgetsTheMark) {
    TDATreeView view;
    AddNode(*view.directoryModel(), nullptr, "Old");
    ASSERT_TRUE(view.CutNode(view.directoryModel()->index(0, 0)));
    DirectoryModel model;
    DirectoryNode* x = AddNode(model, nullptr, "X");
    AddNode(model, nullptr, "Y");

    // The view now shows the given model instead of its own.
    view.setModel(&model);

    EXPECT_EQ(view.directoryModel(), &model);
    EXPECT_FALSE(view.pendingNode().isValid());
    EXPECT_FALSE(view.PasteNode(QModelIndex()));
    ASSERT_TRUE(view.CutNode(model.indexOf(x)));
    ASSERT_TRUE(view.PasteNode(QModelIndex()));
    // X was moved to the end, after Y.
    EXPECT_EQ(Shape(model.tree()), "Y,X");
    // The local model is destroyed before the view, so the view is detached from it first.
    view.setModel(nullptr);
}

} // namespace
} // namespace kalepo
