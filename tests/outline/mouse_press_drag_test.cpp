/*
 * Checks what a mouse press does in the tree view. A left press anywhere on a row makes that row's
 * node the drag source, a left press below the rows clears it, and other buttons leave it alone.
 * With dragging on, a left press on a node arms a drag; the drag starts only once the mouse moves
 * five pixels along either axis, and the release disarms it. A right click changes neither the
 * selection nor the current node. The host mouse-down handler runs after the view's own work and
 * receives the press's button, modifiers and point.
 */
#include "shown_view.h"

#include <gtest/gtest.h>

namespace kalepo {
namespace {

using test::NamedPoint;
using test::ShownView;

struct PressCase {
    NamedPoint point;
    Qt::MouseButton button;
    const char* expectedSource; // nullptr: none; "-": as it was before the press
};

void PrintTo(const PressCase& c, std::ostream* out) {
    *out << c.point.name;
}

class PressTest : public ::testing::TestWithParam<PressCase> {};

TEST_P(PressTest, LeftPressTakesTheNodeOfTheRowOtherButtonsLeaveIt) {
    ShownView shown;
    // Clicking Q first gives a known source, so a press that leaves the source alone can be told
    // apart from one that clears it.
    QTest::mouseClick(shown.view.viewport(), Qt::LeftButton, {}, shown.onLabel("Q"));
    ASSERT_EQ(shown.view.dragSourceNode(), shown.index("Q"));

    QTest::mousePress(shown.view.viewport(), GetParam().button, {}, GetParam().point.at(shown));

    const char* expected = GetParam().expectedSource;
    // Reads the case's marker: null means no source, "-" means the source is still Q, and anything
    // else names the expected node.
    const QModelIndex want = !expected                      ? QModelIndex()
                             : std::string(expected) == "-" ? shown.index("Q")
                                                            : shown.index(expected);
    EXPECT_EQ(QModelIndex(shown.view.dragSourceNode()), want);
    // Releasing the same button leaves no press held after the test.
    QTest::mouseRelease(shown.view.viewport(), GetParam().button, {}, GetParam().point.at(shown));
}

// Left presses on a label, right of a label, on an expand button or on an ancestor's indent step
// all take that row's node; below the rows there is no node, so the source is cleared. Right and
// middle presses keep Q.
INSTANTIATE_TEST_SUITE_P(
    Presses, PressTest,
    ::testing::Values(
        PressCase{
            {"left on a label", [](ShownView& s) { return s.onLabel("A"); }}, Qt::LeftButton, "A"},
        PressCase{{"left right of a label", [](ShownView& s) { return s.rightOfLabel("C"); }},
                  Qt::LeftButton,
                  "C"},
        PressCase{{"left on an expand button", [](ShownView& s) { return s.onOwnBranch("C"); }},
                  Qt::LeftButton,
                  "C"},
        PressCase{{"left on an indentation", [](ShownView& s) { return s.onFirstIndentStep("A"); }},
                  Qt::LeftButton,
                  "A"},
        PressCase{{"left below the last row", [](ShownView& s) { return s.belowLastRow(); }},
                  Qt::LeftButton,
                  nullptr},
        PressCase{{"right on a label", [](ShownView& s) { return s.onLabel("A"); }},
                  Qt::RightButton,
                  "-"},
        PressCase{{"middle below the last row", [](ShownView& s) { return s.belowLastRow(); }},
                  Qt::MiddleButton,
                  "-"}));

// A press arms the drag; only a move of 5 pixels or more along either axis starts it.
struct MoveCase {
    int dx;
    int dy;
    bool starts;
};

class DragThresholdTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(DragThresholdTest, StartsOnlyAtFivePixels) {
    ShownView shown;
    shown.view.setDragDropEnabled(true);
    const QPoint press = shown.onLabel("A");
    const QPoint to = press + QPoint(GetParam().dx, GetParam().dy);

    QTest::mousePress(shown.view.viewport(), Qt::LeftButton, {}, press);
    QTest::mouseMove(shown.view.viewport(), to);

    EXPECT_EQ(shown.view.dragsStarted, GetParam().starts ? 1 : 0);
    QTest::mouseRelease(shown.view.viewport(), Qt::LeftButton, {}, to);
    // Starting a drag and then releasing without a drop moves no node.
    EXPECT_EQ(shown.shape(), "P(A,C(C1)),Q");
}

// The threshold is checked per axis, not by distance: (4,4) is about 5.7 pixels away yet starts
// nothing, while (2,5) and (-5,3) start a drag because one axis reaches 5.
INSTANTIATE_TEST_SUITE_P(Moves, DragThresholdTest,
                         ::testing::Values(MoveCase{4, 0, false}, MoveCase{0, -4, false},
                                           MoveCase{4, 4, false}, MoveCase{5, 0, true},
                                           MoveCase{0, -5, true}, MoveCase{-5, 3, true},
                                           MoveCase{2, 5, true}));

TEST(DragArmingTest, AReleaseBeforeTheThresholdEndsTheDrag) {
    ShownView shown;
    shown.view.setDragDropEnabled(true);
    const QPoint press = shown.onLabel("A");

    QTest::mousePress(shown.view.viewport(), Qt::LeftButton, {}, press);
    QTest::mouseMove(shown.view.viewport(), press + QPoint(3, 0));
    QTest::mouseRelease(shown.view.viewport(), Qt::LeftButton, {}, press + QPoint(3, 0));
    // After the release, a move of 20 pixels, well past the threshold, must still start nothing
    // because the release disarmed the drag.
    QTest::mouseMove(shown.view.viewport(), press + QPoint(20, 0));

    EXPECT_EQ(shown.view.dragsStarted, 0);
}

TEST(DragArmingTest, NothingIsArmedWithDraggingOffOrBelowTheLastRow) {
    ShownView shown;
    QTest::mousePress(shown.view.viewport(), Qt::LeftButton, {}, shown.onLabel("A"));
    // With dragging off the press still sets the drag source, but a move of 10 pixels on each axis
    // starts no drag.
    QTest::mouseMove(shown.view.viewport(), shown.onLabel("A") + QPoint(10, 10));
    QTest::mouseRelease(shown.view.viewport(), Qt::LeftButton, {}, shown.onLabel("A"));
    EXPECT_EQ(shown.view.dragSourceNode(), shown.index("A"));

    shown.view.setDragDropEnabled(true);
    // With dragging on, a press below the rows has no node to arm, so the move back up starts
    // nothing.
    QTest::mousePress(shown.view.viewport(), Qt::LeftButton, {}, shown.belowLastRow());
    QTest::mouseMove(shown.view.viewport(), shown.belowLastRow() - QPoint(0, 10));

    EXPECT_EQ(shown.view.dragsStarted, 0);
}

TEST(DragArmingTest, ARightPressArmsNothing) {
    ShownView shown;
    shown.view.setDragDropEnabled(true);
    // Only the left button arms a drag, even with dragging on and a 10-pixel move.
    QTest::mousePress(shown.view.viewport(), Qt::RightButton, {}, shown.onLabel("A"));
    QTest::mouseMove(shown.view.viewport(), shown.onLabel("A") + QPoint(10, 0));
    EXPECT_EQ(shown.view.dragsStarted, 0);
}

// A right click only opens the host's pop-up menu: the selection and the current node stay.
TEST(RightClickTest, LeavesTheSelectionAndTheCurrentNode) {
    ShownView shown;
    shown.view.setCurrentIndex(shown.index("A"));
    QTest::mouseClick(shown.view.viewport(), Qt::RightButton, {}, shown.onLabel("Q"));
    // A right double click is sent as well; P staying expanded shows it changed no expansion
    // either.
    QTest::mouseDClick(shown.view.viewport(), Qt::RightButton, {}, shown.onLabel("Q"));
    EXPECT_EQ(shown.view.currentIndex(), shown.index("A"));
    EXPECT_EQ(shown.view.selectionModel()->selectedIndexes(), QModelIndexList{shown.index("A")});
    EXPECT_TRUE(shown.view.isExpanded(shown.index("P")));
}

struct HostPressCase {
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
};

class HostMouseDownTest : public ::testing::TestWithParam<HostPressCase> {};

TEST_P(HostMouseDownTest, RunsAfterTheViewsOwnWorkWithTheSameArguments) {
    ShownView shown;
    int calls = 0;
    // The handler checks the source at the moment it runs: already C after a left press, and still
    // empty for other buttons, since the fresh view had no source before.
    shown.view.setHostMouseDownHandler([&](Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                           QPoint position) {
        ++calls;
        EXPECT_EQ(button, GetParam().button);
        EXPECT_EQ(modifiers, GetParam().modifiers);
        EXPECT_EQ(position, shown.onLabel("C"));
        const QModelIndex expected = button == Qt::LeftButton ? shown.index("C") : QModelIndex();
        EXPECT_EQ(QModelIndex(shown.view.dragSourceNode()), expected);
    });

    QTest::mousePress(shown.view.viewport(), GetParam().button, GetParam().modifiers,
                      shown.onLabel("C"));

    EXPECT_EQ(calls, 1);
    QTest::mouseRelease(shown.view.viewport(), GetParam().button, GetParam().modifiers,
                        shown.onLabel("C"));
}

// Modifiers pass through unchanged, and the handler runs once for each button, including middle.
INSTANTIATE_TEST_SUITE_P(Buttons, HostMouseDownTest,
                         ::testing::Values(HostPressCase{Qt::LeftButton, Qt::NoModifier},
                                           HostPressCase{Qt::LeftButton, Qt::ShiftModifier},
                                           HostPressCase{Qt::RightButton, Qt::ControlModifier},
                                           HostPressCase{Qt::MiddleButton, Qt::NoModifier}));

TEST(HostMouseDownTest, SeesTheSelectionTheBasePressMade) {
    ShownView shown;
    QModelIndex selectedThen;
    shown.view.setHostMouseDownHandler([&](Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {
        // Reading the current index inside the handler shows that the base press has already
        // selected Q when the host runs.
        selectedThen = shown.view.currentIndex();
    });
    QTest::mouseClick(shown.view.viewport(), Qt::LeftButton, {}, shown.onLabel("Q"));
    EXPECT_EQ(selectedThen, shown.index("Q"));
}

} // namespace
} // namespace kalepo
