/*
 * Checks TDATreeView::HitTest against a table of points around the shown tree. A point on a label
 * gives OnItem with OnLabel; the rest of a row gives OnRight, OnButton or OnIndent; empty space
 * below the rows gives Nowhere; points outside the viewport give one flag for each side crossed.
 * Two further tests show that a very long title counts as label across the whole row, and that
 * nodeAt finds a row's node from any point on that row.
 */
#include "shown_view.h"

#include <gtest/gtest.h>

namespace kalepo {
namespace {

using test::AddNode;
using test::NamedPoint;
using test::ShownView;
using Hit = TDATreeView::HitFlags;

struct HitCase {
    NamedPoint point;
    Hit expected;
};

void PrintTo(const HitCase& c, std::ostream* out) {
    *out << c.point.name;
}

class HitTestTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTestTest, ClassifiesThePoint) {
    ShownView shown;
    const QPoint point = GetParam().point.at(shown);
    // The flags are compared as ints so that a mismatch prints numbers, followed by the point's
    // coordinates.
    EXPECT_EQ(shown.view.HitTest(point).toInt(), GetParam().expected.toInt())
        << "at " << point.x() << "," << point.y();
}

// What HitTest returns for any point on a label.
const Hit kLabel = TDATreeView::OnItem | TDATreeView::OnLabel;

// The label's right edge is exclusive: labelEnd-1 is still label, while labelEnd is already
// OnRight. A branch cell is a button only for a node with children, whether collapsed (C) or
// expanded (P); for the childless Q and A, and for an ancestor's step, it counts as indentation.
// Off the viewport, -1 and the full width or height are the first pixels outside, and a corner
// point sets two flags.
INSTANTIATE_TEST_SUITE_P(
    Points, HitTestTest,
    ::testing::Values(
        HitCase{{"label of a top-level node", [](ShownView& s) { return s.onLabel("P"); }}, kLabel},
        HitCase{{"label of a nested node", [](ShownView& s) { return s.onLabel("A"); }}, kLabel},
        HitCase{{"last pixel of a label",
                 [](ShownView& s) { return QPoint(s.labelEnd("Q") - 1, s.rowMiddle("Q")); }},
                kLabel},
        HitCase{{"first pixel past a label",
                 [](ShownView& s) { return QPoint(s.labelEnd("Q"), s.rowMiddle("Q")); }},
                TDATreeView::OnRight},
        HitCase{{"blank right of a label", [](ShownView& s) { return s.rightOfLabel("A"); }},
                TDATreeView::OnRight},
        HitCase{{"button of a collapsed node", [](ShownView& s) { return s.onOwnBranch("C"); }},
                TDATreeView::OnButton},
        HitCase{{"button of an expanded node", [](ShownView& s) { return s.onOwnBranch("P"); }},
                TDATreeView::OnButton},
        HitCase{{"branch of a childless top-level node",
                 [](ShownView& s) { return s.onOwnBranch("Q"); }},
                TDATreeView::OnIndent},
        HitCase{
            {"branch of a childless nested node", [](ShownView& s) { return s.onOwnBranch("A"); }},
            TDATreeView::OnIndent},
        HitCase{{"ancestor's step of a nested node",
                 [](ShownView& s) { return s.onFirstIndentStep("C"); }},
                TDATreeView::OnIndent},
        HitCase{{"below the last row", [](ShownView& s) { return s.belowLastRow(); }},
                TDATreeView::Nowhere},
        HitCase{{"above the viewport", [](ShownView&) { return QPoint(20, -1); }},
                TDATreeView::Above},
        HitCase{{"below the viewport",
                 [](ShownView& s) { return QPoint(20, s.view.viewport()->height()); }},
                TDATreeView::Below},
        HitCase{{"left of the viewport", [](ShownView& s) { return QPoint(-1, s.rowMiddle("P")); }},
                TDATreeView::ToLeft},
        HitCase{{"right of the viewport",
                 [](ShownView& s) { return QPoint(s.view.viewport()->width(), s.rowMiddle("P")); }},
                TDATreeView::ToRight},
        HitCase{{"above and left", [](ShownView&) { return QPoint(-3, -3); }},
                TDATreeView::Above | TDATreeView::ToLeft}));

// A title of any length (a pair written elsewhere has no limit) is on its label all across
// the row, and the hit test answers without laying the whole title out.
TEST(HitTestLongTitle, IsOnTheLabelAllAcrossTheRow) {
    ShownView shown;
    AddNode(shown.model(), nullptr, std::string(1000000, 'w'));
    // The start shape has five nodes before the added one, which is therefore taken at index 5.
    const QModelIndex row = shown.model().indexOf(shown.model().tree().NodeAtIndex(5));
    const int middle = shown.view.visualRect(row).center().y();
    // A point just inside the row's left edge and one near the viewport's right edge must both
    // count as label.
    for (const int x : {shown.view.visualRect(row).left() + 3, shown.view.viewport()->width() - 4})
        EXPECT_EQ(shown.view.HitTest(QPoint(x, middle)).toInt(), kLabel.toInt()) << x;
}

TEST(NodeAtTest, FindsTheRowAnywhereAcrossItAndNothingBelow) {
    ShownView shown;
    // C is collapsed, so C1 has no row and is left out. Every point across a row, even an
    // ancestor's indent step, must map to that row's node.
    for (const char* title : {"P", "A", "C", "Q"}) {
        EXPECT_EQ(shown.view.nodeAt(shown.onLabel(title)), shown.index(title)) << title;
        EXPECT_EQ(shown.view.nodeAt(shown.rightOfLabel(title)), shown.index(title)) << title;
        EXPECT_EQ(shown.view.nodeAt(shown.onOwnBranch(title)), shown.index(title)) << title;
        EXPECT_EQ(shown.view.nodeAt(shown.onFirstIndentStep(title)), shown.index(title)) << title;
    }
    EXPECT_FALSE(shown.view.nodeAt(shown.belowLastRow()).isValid());
}

} // namespace
} // namespace kalepo
