// What the window's undo asks of the model and the view: subtrees taken out and put back whole,
// moves to a given row, orders restored in one layout change, trees exchanged, titles edited in
// place handed to the host, and a paste that keeps its source. Qt's own checker watches each.

#include "outline/directory_model.h"
#include "outline/tda_tree_view.h"
#include "outline_test_support.h"
#include "tests/support/failing_allocation.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kalepo {
namespace {

using test::AddNode;
using test::Find;
using test::Shape;

class KeptSubtrees : public ::testing::Test {
protected:
    void SetUp() override {
        p = AddNode(model, nullptr, "P");
        a = AddNode(model, p, "A");
        AddNode(model, AddNode(model, a, "A1"), "A1a");
        AddNode(model, a, "A2");
        AddNode(model, p, "B");
        t = AddNode(model, nullptr, "T");
        AddNode(model, t, "T1");
        view.expandAll();
    }

    TDATreeView view;
    DirectoryModel& model = *view.directoryModel();
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    DirectoryNode* p = nullptr;
    DirectoryNode* a = nullptr;
    DirectoryNode* t = nullptr;
};

TEST_F(KeptSubtrees, DetachTellsTheViewsAndAttachBringsTheSameNodesBack) {
    const QPersistentModelIndex shown(model.indexOf(Find(model.tree(), "A1a")));
    QSignalSpy aboutToGo(&model, &DirectoryModel::nodeAboutToBeDeleted);
    QSignalSpy gone(&model, &DirectoryModel::nodeDeleted);

    DetachedEntry detached = model.detachEntry(a);
    EXPECT_EQ(Shape(model.tree()), "P(B),T(T1)");
    EXPECT_EQ(aboutToGo.count(), 1);
    EXPECT_EQ(gone.count(), 1);
    EXPECT_FALSE(shown.isValid()); // nothing on screen may hold a node out of the tree
    EXPECT_EQ(model.rowCount(model.indexOf(p)), 1);
    EXPECT_EQ(model.tree().EntryCount(), 4u);

    EXPECT_EQ(model.attachEntry(detached), a);
    EXPECT_EQ(Shape(model.tree()), "P(A(A1(A1a),A2),B),T(T1)");
    EXPECT_EQ(model.tree().EntryCount(), 8u);
    EXPECT_EQ(model.index(0, 0, model.indexOf(p)), model.indexOf(a));
    EXPECT_EQ(Find(model.tree(), "A1a")->record().TelPrive.text(), "A1a");
}

// The room for the subtree is taken before the views hear of it: without memory nothing changes
// and the subtree is still the caller's.
TEST_F(KeptSubtrees, AttachWithoutMemoryChangesNothing) {
    DetachedEntry detached = model.detachEntry(Find(model.tree(), "B"));
    model.sortChildren(p, {0}); // P's child list rebuilt to its size: one more needs room
    {
        const auto failing = testing::FailingAllocation::Nth(1);
        EXPECT_THROW(model.attachEntry(detached), std::bad_alloc);
    }
    EXPECT_NE(detached.node, nullptr);
    EXPECT_EQ(Shape(model.tree()), "P(A(A1(A1a),A2)),T(T1)");
    EXPECT_EQ(model.rowCount(model.indexOf(p)), 1);
    model.attachEntry(detached);
    EXPECT_EQ(Shape(model.tree()), "P(A(A1(A1a),A2),B),T(T1)");
}

struct RowMove {
    const char* node;
    const char* parent; // "" for the top level
    std::size_t row;
    const char* shape;
};

void PrintTo(const RowMove& c, std::ostream* os) {
    *os << c.node << " to " << c.parent << "/" << c.row;
}

class MoveToRow : public KeptSubtrees, public ::testing::WithParamInterface<RowMove> {};

// Each move keeps the moved node's persistent index, and so the selection, on it.
TEST_P(MoveToRow, KeepsTheNodeAndItsIndexes) {
    DirectoryNode* node = Find(model.tree(), GetParam().node);
    DirectoryNode* parent = *GetParam().parent ? Find(model.tree(), GetParam().parent) : nullptr;
    view.setCurrentIndex(model.indexOf(node));
    ASSERT_TRUE(model.moveNode(node, parent, GetParam().row));
    EXPECT_EQ(Shape(model.tree()), GetParam().shape);
    EXPECT_EQ(model.nodeOf(view.currentIndex()), node);
    EXPECT_EQ(view.currentIndex().parent(), model.indexOf(parent));
}

INSTANTIATE_TEST_SUITE_P(Places, MoveToRow,
                         ::testing::Values(RowMove{"B", "P", 0, "P(B,A(A1(A1a),A2)),T(T1)"},
                                           RowMove{"A", "P", 1, "P(B,A(A1(A1a),A2)),T(T1)"},
                                           RowMove{"A", "P", 0, "P(A(A1(A1a),A2),B),T(T1)"},
                                           RowMove{"T", "", 0, "T(T1),P(A(A1(A1a),A2),B)"},
                                           RowMove{"A2", "T", 0, "P(A(A1(A1a)),B),T(A2,T1)"},
                                           RowMove{"A1", "", 1, "P(A(A2),B),A1(A1a),T(T1)"}));

TEST_F(KeptSubtrees, MoveWithoutMemoryChangesNothing) {
    model.sortChildren(t, {0}); // T's child list rebuilt to its size
    DirectoryNode* b = Find(model.tree(), "B");
    {
        const auto failing = testing::FailingAllocation::Nth(1);
        EXPECT_THROW(model.moveNode(b, t, 0), std::bad_alloc);
    }
    EXPECT_EQ(Shape(model.tree()), "P(A(A1(A1a),A2),B),T(T1)");
    ASSERT_TRUE(model.moveNode(b, t, 0));
    EXPECT_EQ(Shape(model.tree()), "P(A(A1(A1a),A2)),T(B,T1)");
}

TEST_F(KeptSubtrees, OrdersOfSeveralLevelsInOneLayoutChange) {
    const QPersistentModelIndex a2(model.indexOf(Find(model.tree(), "A2")));
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    model.reorderChildren({{nullptr, {1, 0}}, {a, {1, 0}}, {p, {0, 1, 2}} /* wrong size */});
    EXPECT_EQ(layouts.count(), 1);
    EXPECT_EQ(Shape(model.tree()), "T(T1),P(A(A2,A1(A1a)),B)");
    EXPECT_EQ(a2.row(), 0);
    EXPECT_EQ(model.nodeOf(a2)->title(), "A2");
}

TEST_F(KeptSubtrees, SwapExchangesTheTreeAndKeepsTheOtherWhole) {
    DirectoryTree other;
    other.AddChildEntry(nullptr, "X", nullptr);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.swapTree(other);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(Shape(model.tree()), "X");
    EXPECT_EQ(Shape(other), "P(A(A1(A1a),A2),B),T(T1)");
    EXPECT_EQ(other.topLevel(0), p); // the very nodes, not copies
    model.swapTree(other);
    EXPECT_EQ(model.tree().topLevel(1), t);
    EXPECT_EQ(Find(model.tree(), "T1")->record().TelPrive.text(), "T1");
}

TEST_F(KeptSubtrees, TitlesEditedInAViewGoToTheHost) {
    std::vector<std::pair<DirectoryNode*, std::string>> edits;
    model.setTitleEditHandler(
        [&](DirectoryNode* node, const std::string& title) { edits.emplace_back(node, title); });
    EXPECT_TRUE(model.setData(model.indexOf(t), QString::fromUtf8("Zoé"), Qt::EditRole));
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].first, t);
    EXPECT_EQ(edits[0].second, "Zo\xe9");
    EXPECT_EQ(t->title(), "T"); // the host decides

    model.setTitleEditHandler(nullptr);
    EXPECT_TRUE(model.setData(model.indexOf(t), QString("U"), Qt::EditRole));
    EXPECT_EQ(t->title(), "U");
}

// ---- The paste that keeps its source -------------------------------------------------------

TEST_F(KeptSubtrees, PasteKeepingSourceMovesAndHandsTheFormerNodesBack) {
    std::vector<std::string> deleted;
    view.OnDeleteNode = [&](TDATreeView*, DirectoryNode* node) {
        deleted.push_back(node->title());
    };
    std::map<std::string, StoredRecord> records;
    for (DirectoryNode* n = model.tree().topLevel(0); n; n = DirectoryTree::NextInOrder(n))
        records[n->title()] = n->storedRecord();

    ASSERT_TRUE(view.CutNode(model.indexOf(a)));
    std::optional<TDATreeView::MovedSubtree> moved = view.PasteNodeKeepingSource(model.indexOf(t));
    ASSERT_TRUE(moved);
    EXPECT_EQ(Shape(model.tree()), "P(B),T(T1,A(A1(A1a),A2))");
    EXPECT_EQ(moved->copy, t->child(1));
    EXPECT_EQ(moved->source.node.get(), a);
    EXPECT_EQ(moved->source.parent, p);
    EXPECT_EQ(moved->source.row, 0u);
    EXPECT_EQ(moved->source.size, 4u);
    EXPECT_TRUE(deleted.empty()); // nothing was deleted
    EXPECT_FALSE(view.pendingNode().isValid());
    for (const char* title : {"A", "A1", "A1a", "A2"})
        EXPECT_EQ(Find(model.tree(), title)->storedRecord(), records[title]) << title;
    EXPECT_EQ(a->storedRecord(), nullptr); // handed to the copy

    // What an undo does with it: the copy out, its records back, the source in again.
    DetachedEntry copy = model.detachEntry(moved->copy);
    model.tree().HandOverRecords(copy.node.get(), a);
    model.attachEntry(moved->source);
    EXPECT_EQ(Shape(model.tree()), "P(A(A1(A1a),A2),B),T(T1)");
    EXPECT_EQ(Find(model.tree(), "A1a")->storedRecord(), records["A1a"]);
}

TEST_F(KeptSubtrees, PasteKeepingSourceRefusesWhatPasteRefuses) {
    EXPECT_FALSE(view.PasteNodeKeepingSource(model.indexOf(t))); // nothing marked
    ASSERT_TRUE(view.CutNode(model.indexOf(a)));
    EXPECT_FALSE(view.PasteNodeKeepingSource(model.indexOf(Find(model.tree(), "A1"))));
    EXPECT_EQ(view.pendingNode(), model.indexOf(a)); // the mark waits for another target
    EXPECT_EQ(Shape(model.tree()), "P(A(A1(A1a),A2),B),T(T1)");
    EXPECT_TRUE(view.PasteNodeKeepingSource(QModelIndex()));
    EXPECT_EQ(Shape(model.tree()), "P(B),T(T1),A(A1(A1a),A2)");
}

} // namespace
} // namespace kalepo
