// Where the find dialog opens for a main window in the middle of the screen, against an edge,
// and filling the screen: beside the window when there is room, always inside the screen.

#include "mainwindow/beside_placement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kalepo {
namespace {

struct PlacementCase {
    const char* name;
    QRect window;
    QRect screen;
    QPoint expected;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

const QSize kDialog(380, 120);
const QRect kScreen(0, 0, 1920, 1080);
// A second screen to the right of the first, its top lower down.
const QRect kRightScreen(1920, 200, 1280, 800);

class PlaceBesideCase : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlaceBesideCase, OpensBesideTheWindowInsideTheScreen) {
    const PlacementCase& c = GetParam();
    const QPoint place = PlaceBeside(c.window, kDialog, c.screen);
    EXPECT_EQ(place, c.expected);
    const QRect dialog(place, kDialog);
    EXPECT_TRUE(c.screen.contains(dialog)) << "outside the screen";
    // Wherever there is room, the window stays uncovered; without any, its right part, where
    // the fields are, stays uncovered.
    const QRect fields(c.window.right() - 379, c.window.top(), 380, c.window.height());
    EXPECT_FALSE(dialog.intersects(fields)) << "over the fields";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Window, PlaceBesideCase, ::testing::Values(
    // Room on the right: to the right, tops level.
    PlacementCase{"InTheMiddle", QRect(600, 300, 628, 490), kScreen, {1236, 300}},
    // Against the right edge: to the left.
    PlacementCase{"AgainstTheRightEdge", QRect(1292, 300, 628, 490), kScreen, {904, 300}},
    // A wide window, no room either side, room below: under it, left edges level.
    PlacementCase{"WideWithRoomBelow", QRect(0, 100, 1920, 600), kScreen, {0, 708}},
    // Low on the screen, as wide: above it.
    PlacementCase{"WideAtTheBottom", QRect(0, 480, 1920, 600), kScreen, {0, 352}},
    // Filling the screen: inside it, at the bottom left, over the tree.
    PlacementCase{"FillingTheScreen", kScreen, kScreen, {8, 952}},
    // A window whose top is near the bottom of the screen: the dialog's top is moved up into it.
    PlacementCase{"LowOnTheScreen", QRect(600, 1000, 628, 490), kScreen, {1236, 960}},
    // On a second screen: beside the window on that screen, not back on the first.
    PlacementCase{"OnASecondScreen", QRect(1950, 400, 628, 490), kRightScreen, {2586, 400}},
    // No room beside it there, room above: above, on that screen.
    PlacementCase{"HighOnASecondScreen", QRect(2200, 400, 628, 490), kRightScreen, {2200, 272}},
    PlacementCase{"FillingASecondScreen", kRightScreen, kRightScreen, {1928, 872}}
), [](const auto& info) { return std::string(info.param.name); });
// clang-format on

} // namespace
} // namespace kalepo
