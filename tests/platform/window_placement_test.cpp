#include "platform/window_placement.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace kalepo {

void PrintTo(const NormalRect& r, std::ostream* out) {
    *out << "{" << r.left() << ", " << r.top() << ", " << r.right() << ", " << r.bottom() << "}";
}

namespace {

struct PlacementCase {
    const char* name;
    NormalRect stored;
    std::function<void(QWidget&)> afterShow; // what the user does with the window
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
    window.setMinimumSize(300, 200);
    setNormalRectangle(window, c.stored.left(), c.stored.top(), c.stored.right(),
                       c.stored.bottom());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    c.afterShow(window);
    EXPECT_EQ(normalRectangle(window), c.reported);

    QWidget next;
    next.setMinimumSize(300, 200);
    const NormalRect r = normalRectangle(window);
    setNormalRectangle(next, r.left(), r.top(), r.right(), r.bottom());
    next.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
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
                                        w.showMaximized();
                                        EXPECT_TRUE(w.isMaximized());
                                    },
                                    {10, 20, 410, 320}},
                      PlacementCase{"MovedByTheUser",
                                    {10, 20, 410, 320},
                                    [](QWidget& w) {
                                        w.move(30, 40);
                                        w.resize(500, 300);
                                    },
                                    {30, 40, 530, 340}}));

TEST(WindowPlacementState, SettingLeavesTheMaximisedState) {
    QWidget window;
    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    setNormalRectangle(window, 10, 20, 410, 320);
    EXPECT_FALSE(window.isMaximized());
    EXPECT_EQ(normalRectangle(window), NormalRect(10, 20, 410, 320));
}

} // namespace
} // namespace kalepo
