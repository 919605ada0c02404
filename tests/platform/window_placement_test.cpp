/*
 * Tests how a window's normal rectangle is saved and restored. setNormalRectangle applies stored
 * left, top, right and bottom edges to a QWidget, and normalRectangle reads them back.
 * fitPlacement fits a stored rectangle to a list of screen rectangles, within a minimum and a
 * maximum size. Each round-trip case shows a window and lets a lambda act on it as a user would.
 * It then reads the rectangle, restores it into a second window and expects the same edges there.
 * The fit cases use two fixed screens so that every number is known, and the last two tests use
 * whatever screen the tests run on.
 */
#include "platform/window_placement.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <limits>

namespace kalepo {

// Lives in kalepo rather than the anonymous namespace, so gtest finds it by argument-dependent
// lookup on NormalRect and prints the four edges in failure messages.
void PrintTo(const NormalRect& r, std::ostream* out) {
    *out << "{" << r.left() << ", " << r.top() << ", " << r.right() << ", " << r.bottom() << "}";
}

namespace {

struct PlacementCase {
    const char* name;
    NormalRect stored;
    std::function<void(QWidget&)> afterShow; // what the user does with the window
    // The edges normalRectangle must give, both on the first window and on the one restored from
    // it.
    NormalRect reported;
};

// Names the case in test names and failure messages.
void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowPlacement : public ::testing::TestWithParam<PlacementCase> {};

// The main window's rectangle goes to the settings file at close and comes back at the next
// start; it must come back as it left.
TEST_P(WindowPlacement, RectangleRoundTrips) {
    const PlacementCase& c = GetParam();
    QWidget window;
    // The minimum matters for SmallerThanMinimum: its stored 50 x 40 grows to 300 x 200 at the
    // same corner, so it reports {50, 60, 350, 260}.
    window.setMinimumSize(300, 200);
    setNormalRectangle(window, c.stored.left(), c.stored.top(), c.stored.right(),
                       c.stored.bottom());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    c.afterShow(window);
    EXPECT_EQ(normalRectangle(window), c.reported);

    QWidget next;
    next.setMinimumSize(300, 200);
    // Read again from the window, not taken from the case, so the second window gets exactly what
    // a real close would have written.
    const NormalRect r = normalRectangle(window);
    setNormalRectangle(next, r.left(), r.top(), r.right(), r.bottom());
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    // A rectangle is restored as a normal window, even in the Maximised case.
    EXPECT_FALSE(next.isMaximized());
    EXPECT_EQ(normalRectangle(next), c.reported);
}

void Nothing(QWidget&) {}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPlacement,
    ::testing::Values(PlacementCase{"AsStored", {10, 20, 410, 320}, Nothing, {10, 20, 410, 320}},
                      PlacementCase{
                          "SmallerThanMinimum", {50, 60, 100, 100}, Nothing, {50, 60, 350, 260}},
                      PlacementCase{"Maximised",
                                    {10, 20, 410, 320},
                                    [](QWidget& w) {
                                        // Once maximised, the reported rectangle is still the one
                                        // from before maximising, {10, 20, 410, 320}, and not the
                                        // screen's.
                                        w.showMaximized();
                                        EXPECT_TRUE(w.isMaximized());
                                    },
                                    {10, 20, 410, 320}},
                      PlacementCase{"MovedByTheUser",
                                    {10, 20, 410, 320},
                                    [](QWidget& w) {
                                        // Right and bottom are the left and top edges plus the
                                        // size: 30 + 500 = 530 and 40 + 300 = 340.
                                        w.move(30, 40);
                                        w.resize(500, 300);
                                    },
                                    {30, 40, 530, 340}}));

// ---- Fitting a stored rectangle to the screens ----

struct FitCase {
    const char* name;
    qint64 left, top, right, bottom;
    QRect expected; // position and size
    bool onScreen;
};

void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.name;
}

class FitPlacement : public ::testing::TestWithParam<FitCase> {};

// Two screens side by side, the first with a task bar at its bottom, the second smaller and
// higher; the window's minimum is 300 x 200.
TEST_P(FitPlacement, KeepsTheWindowOnAScreenAndNoLargerThanIt) {
    const FitCase& c = GetParam();
    // The second screen starts at x 1920 and reaches 200 above the first; no maximum is set, so
    // only the screens bound the size.
    const QList<QRect> screens{QRect(0, 0, 1920, 1040), QRect(1920, -200, 1280, 1024)};
    const FittedPlacement fitted = fitPlacement(c.left, c.top, c.right, c.bottom, QSize(300, 200),
                                                QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), screens);
    EXPECT_EQ(QRect(fitted.position, fitted.size), c.expected);
    EXPECT_EQ(fitted.onScreen, c.onScreen);
}

// Held as qint64 so that sums such as kIntMin + 800 and spans such as kIntMax - kIntMin do not
// overflow in the cases.
constexpr qint64 kIntMin = std::numeric_limits<int>::min();
constexpr qint64 kIntMax = std::numeric_limits<int>::max();

// Sizes are clamped to the minimum and to the screen: Inverted, with its right and bottom before
// its left and top, gets 300 x 200 at 500, 500. A rectangle with too little of its top edge on a
// screen is centred on the first one: FarAway is 700 x 500, so (1920 - 700) / 2 = 610 and (1040 -
// 500) / 2 = 270. TitleBarAboveTheScreen, at top -25 over the first screen only, is centred the
// same way at 560, 220.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitPlacement,
    ::testing::Values(
        FitCase{"AsStored", 10, 20, 810, 620, QRect(10, 20, 800, 600), true},
        FitCase{"OnTheSecondScreen", 2000, -100, 2800, 500, QRect(2000, -100, 800, 600), true},
        FitCase{"BelowTheMinimum", 10, 20, 20, 30, QRect(10, 20, 300, 200), true},
        FitCase{"Inverted", 500, 500, 100, 100, QRect(500, 500, 300, 200), true},
        FitCase{"LargerThanTheScreen", 0, 0, 70000, 70000, QRect(0, 0, 1920, 1040), true},
        FitCase{"LargerThanTheSecondScreen", 1920, -200, 70000, 70000,
                QRect(1920, -200, 1280, 1024), true},
        FitCase{"LargestInteger", 0, 0, kIntMax, kIntMax, QRect(0, 0, 1920, 1040), true},
        FitCase{"PartlyOffTheRightStays", 1800, 100, 2600, 700, QRect(1800, 100, 800, 600), true},
        // Too little of the top edge on any screen: centred on the first screen.
        FitCase{"FarAway", 5000, 4000, 5700, 4500, QRect(610, 270, 700, 500), false},
        FitCase{"SmallestInteger", kIntMin, kIntMin, kIntMin + 800, kIntMin + 600,
                QRect(560, 220, 800, 600), false},
        FitCase{"SmallestLeftOnly", kIntMin, 10, 800, 610, QRect(0, 220, 1920, 600), false},
        FitCase{"HugeAndFarAway", kIntMin, kIntMin, kIntMax, kIntMax, QRect(0, 0, 1920, 1040),
                false},
        FitCase{"TitleBarAboveTheScreen", 100, -25, 900, 575, QRect(560, 220, 800, 600), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowPlacementFit, ARealWindowNeverExceedsItsScreen) {
    // On the screen the tests run on, whatever its size.
    QWidget window;
    window.setMinimumSize(300, 200);
    // A 70000 x 70000 request is still accepted; it is shrunk, not refused.
    EXPECT_TRUE(setNormalRectangle(window, 0, 0, 70000, 70000));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect area = window.screen()->availableGeometry();
    EXPECT_LE(window.width(), area.width());
    EXPECT_LE(window.height(), area.height());
    const NormalRect written = normalRectangle(window);
    // The rectangle read back is the fitted one, not the 70000 edges that were asked for.
    EXPECT_EQ(written, NormalRect(0, 0, window.width(), window.height()));
}

TEST(WindowPlacementState, SettingLeavesTheMaximisedState) {
    QWidget window;
    // Maximised first, so that the call below has to take the window out of that state.
    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    setNormalRectangle(window, 10, 20, 410, 320);
    EXPECT_FALSE(window.isMaximized());
    EXPECT_EQ(normalRectangle(window), NormalRect(10, 20, 410, 320));
}

} // namespace
} // namespace kalepo
