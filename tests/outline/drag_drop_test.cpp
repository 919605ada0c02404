/*
 * Checks how the tree view ends a drag of one of its own nodes. HandleDragDrop moves the drag
 * source under the node whose label is hit. It refuses drops off a label, drops onto the source's
 * own subtree, a source that has left the tree and drags from other widgets; in custom mode it
 * hands the two nodes to OnDragNodeEvent instead of moving. Each test that counts host calls sees
 * one per drop, made after any move. HandleDragOver is checked as a table: it accepts when the
 * view itself accepts or the host answers yes. The last tests send Qt's drag events to the
 * viewport to show they reach the same handlers.
 */
#include "shown_view.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace kalepo {
namespace {

using test::NamedPoint;
using test::ShownView;

// The tree every ShownView starts with; any drop that is refused must leave exactly this shape.
const char* const kStartShape = "P(A,C(C1)),Q";

// A drag of A (a left press on its label) about to be dropped; the host's drop handler
// records its arguments and the tree as it was when it ran.
class DropTest : public ::testing::Test {
protected:
    void SetUp() override {
        shown.view.setDragDropEnabled(true);
        // The press makes A the drag source, which each later HandleDragDrop call tries to move.
        pressOn("A");
        // The handler records the shape at the moment it runs, so comparing it with the final
        // shape shows whether the move was already done when the host was called.
        shown.view.setHostDragDropHandler([this](QObject* source, QPoint position) {
            ++hostDrops;
            hostSource = source;
            hostPosition = position;
            shapeWhenHostRan = shown.shape();
        });
    }

    // Both halves are sent so that no button stays held down for the events that follow.
    void pressOn(const char* title) {
        QTest::mousePress(shown.view.viewport(), Qt::LeftButton, {}, shown.onLabel(title));
        QTest::mouseRelease(shown.view.viewport(), Qt::LeftButton, {}, shown.onLabel(title));
    }

    ShownView shown;
    int hostDrops = 0;
    QObject* hostSource = nullptr;
    QPoint hostPosition;
    std::string shapeWhenHostRan;
};

// A point to drop on and the shape expected after the drop, which the host must also have seen.
struct DropCase {
    NamedPoint point;
    const char* expectedShape;
};

void PrintTo(const DropCase& c, std::ostream* out) {
    *out << c.point.name;
}

class DropPointTest : public DropTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropPointTest, MovesOnlyOnALabelAndTheHostHandlerRunsAfter) {
    const QPoint point = GetParam().point.at(shown);

    // The view passes itself as the source, as for a drag that started here; the node moved is A,
    // from SetUp.
    shown.view.HandleDragDrop(&shown.view, point);

    EXPECT_EQ(shown.shape(), GetParam().expectedShape);
    EXPECT_EQ(hostDrops, 1);
    EXPECT_EQ(hostSource, &shown.view);
    EXPECT_EQ(hostPosition, point);
    EXPECT_EQ(shapeWhenHostRan, GetParam().expectedShape);
    // SetUp made no cut, so the pending mark must still be empty after the drop, whether or not it
    // moved anything.
    EXPECT_FALSE(shown.view.pendingNode().isValid());
}

// Only the two label points move A. Onto Q's label, A becomes Q's child; onto its own parent P's
// label, A is taken out and appended after C. Points on a row but off its label, and points below
// all rows, leave the start shape unchanged.
INSTANTIATE_TEST_SUITE_P(
    Points, DropPointTest,
    ::testing::Values(
        DropCase{{"on a label", [](ShownView& s) { return s.onLabel("Q"); }}, "P(C(C1)),Q(A)"},
        DropCase{{"on the own parent's label", [](ShownView& s) { return s.onLabel("P"); }},
                 "P(C(C1),A),Q"},
        DropCase{{"on an indentation", [](ShownView& s) { return s.onOwnBranch("Q"); }},
                 kStartShape},
        DropCase{{"on an expand button", [](ShownView& s) { return s.onOwnBranch("C"); }},
                 kStartShape},
        DropCase{{"right of a label", [](ShownView& s) { return s.rightOfLabel("Q"); }},
                 kStartShape},
        DropCase{{"below the last row", [](ShownView& s) { return s.belowLastRow(); }},
                 kStartShape}));

TEST_F(DropTest, OntoItselfOrItsOwnSubtreeIsRefusedAndKeepsAHostMark) {
    // C becomes the drag source and Q is cut, so a pending mark exists; dropping C onto its child
    // C1 or onto itself is refused, the mark survives, and the host still runs for both drops.
    pressOn("C");
    // C starts collapsed; expanding it gives C1 a label to drop on.
    shown.view.setExpanded(shown.index("C"), true);
    ASSERT_TRUE(shown.view.CutNode(shown.index("Q")));

    shown.view.HandleDragDrop(&shown.view, shown.onLabel("C1"));
    shown.view.HandleDragDrop(&shown.view, shown.onLabel("C"));

    EXPECT_EQ(shown.shape(), kStartShape);
    EXPECT_EQ(shown.view.pendingNode(), shown.index("Q"));
    EXPECT_EQ(hostDrops, 2);
}

TEST_F(DropTest, ReplacesAHostMarkWithoutDeletingItsSubtree) {
    // The cut sets a mark on C; the successful drop of A clears that mark, while C and C1 stay
    // where they were.
    ASSERT_TRUE(shown.view.CutNode(shown.index("C")));

    shown.view.HandleDragDrop(&shown.view, shown.onLabel("Q"));

    EXPECT_EQ(shown.shape(), "P(C(C1)),Q(A)");
    EXPECT_FALSE(shown.view.pendingNode().isValid());
}

TEST_F(DropTest, ADragSourceThatLeftTheTreeMovesNothing) {
    // A is deleted after the press made it the drag source; the drop then moves nothing, but the
    // host is still told.
    shown.model().deleteEntry(shown.node("A"));

    shown.view.HandleDragDrop(&shown.view, shown.onLabel("Q"));

    EXPECT_EQ(shown.shape(), "P(C(C1)),Q");
    EXPECT_EQ(hostDrops, 1);
}

TEST_F(DropTest, ADragFromAnotherWidgetMovesNothing) {
    QTreeView otherTree;
    QWidget otherWidget;

    // Only a source equal to this view moves nodes: another tree view, a plain widget and a null
    // source are each just passed on to the host, and the last one leaves hostSource null.
    shown.view.HandleDragDrop(&otherTree, shown.onLabel("Q"));
    shown.view.HandleDragDrop(&otherWidget, shown.onLabel("Q"));
    shown.view.HandleDragDrop(nullptr, shown.onLabel("Q"));

    EXPECT_EQ(shown.shape(), kStartShape);
    EXPECT_EQ(hostDrops, 3);
    EXPECT_EQ(hostSource, nullptr);
}

TEST_F(DropTest, CustomDropHandsTheNodesToTheHostAndMovesNothing) {
    // In custom mode a drop on a label calls OnDragNodeEvent with the view, the dragged node and
    // the node under the point, and does not move anything itself. A drop right of Q's label
    // reaches no node, so the handler runs once while the host runs for both drops.
    shown.view.setCustomDragDrop(true);
    int calls = 0;
    shown.view.OnDragNodeEvent = [&](TDATreeView* sender, DirectoryNode* source,
                                     DirectoryNode* destination) {
        ++calls;
        EXPECT_EQ(sender, &shown.view);
        EXPECT_EQ(source, shown.node("A"));
        EXPECT_EQ(destination, shown.node("Q"));
    };

    shown.view.HandleDragDrop(&shown.view, shown.onLabel("Q"));
    shown.view.HandleDragDrop(&shown.view, shown.rightOfLabel("Q"));

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(shown.shape(), kStartShape);
    EXPECT_EQ(hostDrops, 2);
}

TEST_F(DropTest, CustomDropWithoutAnEventHandlerMoves) {
    // Custom mode falls back to the plain move when OnDragNodeEvent is empty.
    shown.view.setCustomDragDrop(true);
    shown.view.HandleDragDrop(&shown.view, shown.onLabel("Q"));
    EXPECT_EQ(shown.shape(), "P(C(C1)),Q(A)");
}

// Events from the platform: a drop that no drag of this program started has no source object.
// Qt delivers moves and the drop to the widget that took the enter event.
TEST_F(DropTest, DropEventReachesTheHandlers) {
    // The data carries nothing; the enter only has to be taken so that the drop is delivered. With
    // no drag from this view the source is null and nothing moves.
    QMimeData data;
    const QPoint point = shown.onLabel("Q");
    QDragEnterEvent enter(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QDropEvent drop(QPointF(point), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);

    QApplication::sendEvent(shown.view.viewport(), &enter);
    QApplication::sendEvent(shown.view.viewport(), &drop);

    EXPECT_EQ(hostDrops, 1);
    EXPECT_EQ(hostSource, nullptr);
    EXPECT_EQ(hostPosition, point);
    EXPECT_EQ(shown.shape(), kStartShape);
}

// Which object the drag-over names as its source; None passes a null pointer.
enum class Source { ThisView, OtherTreeView, OtherWidget, None };

struct DragOverCase {
    Source source;
    bool dragDropEnabled;
    std::optional<bool> hostAnswer; // none: no host handler
    // The value accept must hold after HandleDragOver returns.
    bool accepted;
};

void PrintTo(const DragOverCase& c, std::ostream* out) {
    *out << "source " << static_cast<int>(c.source) << ", enabled " << c.dragDropEnabled
         << ", host " << (c.hostAnswer ? (*c.hostAnswer ? "yes" : "no") : "none");
}

class DragOverTest : public ::testing::TestWithParam<DragOverCase> {
protected:
    // The other tree and widget live in the fixture so that the pointers returned here stay valid
    // for the whole test.
    QObject* source() {
        switch (GetParam().source) {
        case Source::ThisView:
            return &shown.view;
        case Source::OtherTreeView:
            return &otherTree;
        case Source::OtherWidget:
            return &otherWidget;
        case Source::None:
            break;
        }
        return nullptr;
    }

    ShownView shown;
    QTreeView otherTree;
    QWidget otherWidget;
};

TEST_P(DragOverTest, AcceptsTreeViewsWhenEnabledOrWhatTheHostAccepts) {
    shown.view.setDragDropEnabled(GetParam().dragDropEnabled);
    const QPoint point = shown.onLabel("Q");
    int hostCalls = 0;
    if (GetParam().hostAnswer) {
        shown.view.setHostDragOverHandler(
            [&](QObject* from, QPoint position, TDATreeView::DragState state, bool& accept) {
                ++hostCalls;
                EXPECT_EQ(from, source());
                EXPECT_EQ(position, point);
                EXPECT_EQ(state, TDATreeView::DragState::Move);
                EXPECT_FALSE(accept);
                accept = *GetParam().hostAnswer;
            });
    }

    // Starting from the opposite of the expected answer shows that HandleDragOver writes accept in
    // every case rather than leaving it as it was.
    bool accept = !GetParam().accepted;
    shown.view.HandleDragOver(source(), point, TDATreeView::DragState::Move, accept);

    EXPECT_EQ(accept, GetParam().accepted);
    EXPECT_EQ(hostCalls, GetParam().hostAnswer ? 1 : 0);
}

// Accepted when dragging is on and the source is a tree view, this one or another, or when the
// host says yes. OtherWidget with dragging off is accepted only through the host's yes, while
// ThisView with dragging on stays accepted despite the host's no.
INSTANTIATE_TEST_SUITE_P(
    Table, DragOverTest,
    ::testing::Values(DragOverCase{Source::ThisView, true, std::nullopt, true},
                      DragOverCase{Source::OtherTreeView, true, std::nullopt, true},
                      DragOverCase{Source::OtherWidget, true, std::nullopt, false},
                      DragOverCase{Source::None, true, std::nullopt, false},
                      DragOverCase{Source::ThisView, false, std::nullopt, false},
                      DragOverCase{Source::ThisView, true, false, true},
                      DragOverCase{Source::ThisView, false, false, false},
                      DragOverCase{Source::OtherWidget, false, true, true},
                      DragOverCase{Source::None, true, true, true}));

// The enter is always taken, so that the moves keep coming; each move carries the answer, and
// the leave reaches the host with the last source and point.
TEST(DragOverEventTest, MovesAreAcceptedOrIgnoredByTheAnswer) {
    ShownView shown;
    std::vector<TDATreeView::DragState> states;
    std::vector<QPoint> points;
    shown.view.setHostDragOverHandler(
        [&](QObject*, QPoint position, TDATreeView::DragState state, bool& accept) {
            states.push_back(state);
            points.push_back(position);
            // The host accepts only at Q's label, so the move over A is refused and the move over
            // Q is taken.
            accept = position == shown.onLabel("Q");
        });
    QMimeData data;
    QDragEnterEvent enter(shown.onLabel("A"), Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QDragMoveEvent refused(shown.onLabel("A"), Qt::MoveAction, &data, Qt::LeftButton,
                           Qt::NoModifier);
    QDragMoveEvent accepted(shown.onLabel("Q"), Qt::MoveAction, &data, Qt::LeftButton,
                            Qt::NoModifier);
    // A leave event carries no point; the host still receives Q, the point of the last move.
    QDragLeaveEvent leave;

    QApplication::sendEvent(shown.view.viewport(), &enter);
    QApplication::sendEvent(shown.view.viewport(), &refused);
    QApplication::sendEvent(shown.view.viewport(), &accepted);
    QApplication::sendEvent(shown.view.viewport(), &leave);

    EXPECT_TRUE(enter.isAccepted());
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_TRUE(accepted.isAccepted());
    using State = TDATreeView::DragState;
    EXPECT_EQ(states, (std::vector<State>{State::Enter, State::Move, State::Move, State::Leave}));
    EXPECT_EQ(points, (std::vector<QPoint>{shown.onLabel("A"), shown.onLabel("A"),
                                           shown.onLabel("Q"), shown.onLabel("Q")}));
}

} // namespace
} // namespace kalepo
