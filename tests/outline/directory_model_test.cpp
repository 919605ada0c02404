#include "outline/directory_model.h"
#include "outline/tda_tree_view.h"
#include "outline_test_support.h"
#include "tests/support/failing_allocation.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kalepo {
namespace {

using test::AddNode;
using test::Find;
using test::Shape;

// Every change a model can make, watched by Qt's own consistency checker (it aborts on the
// first breach), with a view attached so that persistent indexes and layout are exercised too.
TEST(DirectoryModelTest, StaysConsistentThroughEveryKindOfChange) {
    TDATreeView view;
    DirectoryModel& model = *view.directoryModel();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    DirectoryNode* a = AddNode(model, nullptr, "A");
    AddNode(model, a, "A1");
    DirectoryNode* a2 = AddNode(model, a, "A2");
    AddNode(model, a2, "A2a");
    DirectoryNode* b = model.addSiblingEntry(a, "B", std::make_unique<EntryRecord>());
    AddNode(model, b, "B1");
    model.addSiblingEntry(nullptr, "C", std::make_unique<EntryRecord>());
    view.expandAll();
    EXPECT_EQ(Shape(model.tree()), "A(A1,A2(A2a)),B(B1),C");

    model.setTitle(Find(model.tree(), "A1"), "A1 renamed");
    model.sortChildren(nullptr, {2, 0, 1});
    model.sortChildren(a, {1, 0});
    EXPECT_EQ(Shape(model.tree()), "C,A(A2(A2a),A1 renamed),B(B1)");

    ASSERT_TRUE(view.CutNode(model.indexOf(a2)));
    ASSERT_TRUE(view.PasteNode(model.indexOf(b)));
    ASSERT_TRUE(view.CutNode(model.indexOf(b)));
    ASSERT_TRUE(view.PasteNode(QModelIndex()));
    EXPECT_EQ(Shape(model.tree()), "C,A(A1 renamed),B(B1,A2(A2a))");
    DirectoryNode* c = Find(model.tree(), "C");
    ASSERT_TRUE(model.moveNode(c, nullptr)); // to the end of the top level
    EXPECT_EQ(Shape(model.tree()), "A(A1 renamed),B(B1,A2(A2a)),C");
    ASSERT_TRUE(model.moveNode(c, nullptr)); // already last: stays
    EXPECT_EQ(Shape(model.tree()), "A(A1 renamed),B(B1,A2(A2a)),C");

    // Moves to the end of another parent, of the same parent and of the top level (B is a
    // copy now: the paste above made it).
    DirectoryNode* pastedB = Find(model.tree(), "B");
    ASSERT_TRUE(model.moveNode(Find(model.tree(), "A1 renamed"), pastedB));
    ASSERT_TRUE(model.moveNode(Find(model.tree(), "B1"), pastedB));
    EXPECT_FALSE(model.moveNode(pastedB, Find(model.tree(), "A2a")));
    EXPECT_EQ(Shape(model.tree()), "A,B(A2(A2a),A1 renamed,B1),C");
    ASSERT_TRUE(model.moveNode(Find(model.tree(), "A1 renamed"), a));
    model.sortEveryLevel([](const DirectoryNode* parent) {
        std::vector<std::size_t> reversed;
        for (std::size_t i = parent ? parent->childCount() : 3; i-- > 0;)
            reversed.push_back(i);
        return reversed;
    });
    EXPECT_EQ(Shape(model.tree()), "C,B(B1,A2(A2a)),A(A1 renamed)");

    model.deleteEntry(Find(model.tree(), "A"));
    view.DeleteSubtree(model.indexOf(Find(model.tree(), "A2")));
    EXPECT_EQ(Shape(model.tree()), "C,B(B1)");

    DirectoryTree other;
    other.AddChildEntry(other.AddChildEntry(nullptr, "X", nullptr), "X1", nullptr);
    model.replaceTree(std::move(other));
    EXPECT_EQ(Shape(model.tree()), "X(X1)");
    model.clearDirectory();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(DirectoryModelTest, IndexesAndNodesCorrespond) {
    DirectoryModel model;
    DirectoryNode* a = AddNode(model, nullptr, "A");
    DirectoryNode* a2 = AddNode(model, a, "A2");
    AddNode(model, a, "A3");

    const QModelIndex index = model.index(0, 0, model.index(0, 0));
    EXPECT_EQ(model.nodeOf(model.indexOf(a2)), a2);
    EXPECT_EQ(model.nodeOf(index), a2);
    EXPECT_EQ(index.parent(), model.indexOf(a));
    EXPECT_EQ(model.rowCount(model.indexOf(a)), 2);
    EXPECT_FALSE(model.indexOf(nullptr).isValid());

    DirectoryModel other;
    EXPECT_EQ(other.nodeOf(index), nullptr);
}

struct ShownTitle {
    const char* bytes;
    const char16_t* text;
};

class TitleShownTest : public ::testing::TestWithParam<ShownTitle> {};

TEST_P(TitleShownTest, DisplaysCodePageBytesAsUnicode) {
    DirectoryModel model;
    model.addChildEntry(nullptr, GetParam().bytes, nullptr);
    const QString expected = QString::fromUtf16(GetParam().text);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), expected);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::EditRole).toString(), expected);
}

INSTANTIATE_TEST_SUITE_P(Titles, TitleShownTest,
                         ::testing::Values(ShownTitle{"Dupont", u"Dupont"},
                                           ShownTitle{"\xC9t\xE9", u"\u00C9t\u00E9"},
                                           ShownTitle{"\x80 \x9C", u"\u20AC \u0153"},
                                           ShownTitle{"\x81\x9D", u"\u0081\u009D"},
                                           ShownTitle{"", u""}));

struct EditedTitle {
    const char16_t* typed;
    bool accepted;
    const char* stored; // what the node holds afterwards
};

class TitleEditTest : public ::testing::TestWithParam<EditedTitle> {};

TEST_P(TitleEditTest, StoresWhatTheCodePageHoldsAndRefusesTheRest) {
    DirectoryModel model;
    model.addChildEntry(nullptr, "Ancien", nullptr);
    const QModelIndex index = model.index(0, 0);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    EXPECT_EQ(model.setData(index, QString::fromUtf16(GetParam().typed)), GetParam().accepted);

    EXPECT_EQ(model.nodeOf(index)->title(), GetParam().stored);
    ASSERT_EQ(changed.count(), GetParam().accepted ? 1 : 0);
    if (GetParam().accepted) {
        EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>(), index);
    }
}

INSTANTIATE_TEST_SUITE_P(Titles, TitleEditTest,
                         ::testing::Values(EditedTitle{u"Caf\u00E9 \u20AC", true, "Caf\xE9 \x80"},
                                           EditedTitle{u"  Jean\nMarc", true, "Jean Marc"},
                                           EditedTitle{u"", true, ""},
                                           EditedTitle{u"\u65E5\u672C", false, "Ancien"},
                                           EditedTitle{u"Ok \U0001F600", false, "Ancien"}));

// Sorting moves rows under one parent: persistent indexes (the view's selection, a pending
// cut) must follow their nodes, also those below the moved rows.
TEST(DirectoryModelTest, SortingKeepsPersistentIndexesOnTheirNodes) {
    DirectoryModel model;
    DirectoryNode* a = AddNode(model, nullptr, "A");
    DirectoryNode* b = AddNode(model, nullptr, "B");
    DirectoryNode* b1 = AddNode(model, b, "B1");
    DirectoryNode* c = AddNode(model, nullptr, "C");
    const QPersistentModelIndex pa(model.indexOf(a));
    const QPersistentModelIndex pb1(model.indexOf(b1));
    const QPersistentModelIndex pc(model.indexOf(c));

    model.sortChildren(nullptr, {2, 1, 0});

    EXPECT_EQ(Shape(model.tree()), "C,B(B1),A");
    EXPECT_EQ(pa.row(), 2);
    EXPECT_EQ(model.nodeOf(pa), a);
    EXPECT_EQ(pc.row(), 0);
    EXPECT_EQ(model.nodeOf(pb1), b1);
    EXPECT_EQ(pb1.parent(), model.indexOf(b));
}

// Running out of memory while adding an entry changes nothing: the memory is taken before the
// views hear of the new row (Qt's checker aborts on an insert announced and never made).
class AddWithoutMemory : public ::testing::TestWithParam<int> {};

TEST_P(AddWithoutMemory, ChangesNothingAndTheNextAddWorks) {
    TDATreeView view;
    DirectoryModel& model = *view.directoryModel();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    DirectoryNode* a = AddNode(model, nullptr, "A");
    AddNode(model, a, "A1"); // A's child list is now full, so one more needs room
    view.expandAll();
    auto record = std::make_unique<EntryRecord>();
    const std::string title = "A title too long to be kept inside the string itself";
    {
        // The node, its title, the room in the child list: whichever cannot be had.
        const auto failing = testing::FailingAllocation::Nth(GetParam());
        EXPECT_THROW(model.addChildEntry(a, title, std::move(record)), std::bad_alloc);
    }
    EXPECT_EQ(Shape(model.tree()), "A(A1)");
    EXPECT_EQ(model.tree().EntryCount(), 2u);
    EXPECT_EQ(model.rowCount(model.indexOf(a)), 1);
    AddNode(model, a, "A2");
    EXPECT_EQ(Shape(model.tree()), "A(A1,A2)");
    EXPECT_EQ(model.rowCount(model.indexOf(a)), 2);
}

INSTANTIATE_TEST_SUITE_P(EachAllocation, AddWithoutMemory, ::testing::Values(1, 2, 3));

// A move and a sort of every level keep persistent indexes (selection, shown entry, a pending
// cut) on their nodes, also below the moved node.
TEST(DirectoryModelTest, MovesAndWholeSortsKeepPersistentIndexesOnTheirNodes) {
    DirectoryModel model;
    DirectoryNode* a = AddNode(model, nullptr, "A");
    DirectoryNode* a1 = AddNode(model, a, "A1");
    DirectoryNode* a1x = AddNode(model, a1, "A1x");
    DirectoryNode* b = AddNode(model, nullptr, "B");
    const QPersistentModelIndex pa1(model.indexOf(a1));
    const QPersistentModelIndex pa1x(model.indexOf(a1x));

    ASSERT_TRUE(model.moveNode(a1, b));
    EXPECT_EQ(Shape(model.tree()), "A,B(A1(A1x))");
    EXPECT_EQ(model.nodeOf(pa1), a1);
    EXPECT_EQ(pa1.parent(), model.indexOf(b));
    EXPECT_EQ(model.nodeOf(pa1x), a1x);
    EXPECT_EQ(model.tree().EntryCount(), 4u);

    model.sortEveryLevel([](const DirectoryNode*) { return std::vector<std::size_t>{1, 0}; });
    EXPECT_EQ(Shape(model.tree()), "B(A1(A1x)),A");
    EXPECT_EQ(pa1.row(), 0);
    EXPECT_EQ(pa1.parent().row(), 0);
    EXPECT_EQ(model.nodeOf(pa1x), a1x);
}

} // namespace
} // namespace kalepo
