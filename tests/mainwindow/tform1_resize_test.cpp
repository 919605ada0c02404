// The window's sizes: design size at start, what grows when it grows, and its least size.

#include "window_fixture.h"

#include <QMenuBar>

namespace {

using Sizes = WindowTest;

// The menu bar's height depends on the style, so the sizes below are computed from it.
int MenuBarHeight(kalepo::TForm1& window) {
    return window.findChild<QMenuBar*>("MainMenu1")->height();
}

void ResizeAndSettle(QWidget& window, int width, int height) {
    window.resize(width, height);
    // Processing events lets the resize and the layout take effect before sizes are read.
    QCoreApplication::processEvents();
}

TEST_F(Sizes, StartAtTheDesignSize) {
    // The design height is the menu bar plus Panel6 (29), Splitter2 (385) and the status bar sb1
    // (22), at a width of 620.
    const QSize design(620, MenuBarHeight(window()) + 29 + 385 + 22);
    EXPECT_EQ(window().size(), design);
    EXPECT_EQ(window().minimumSize(), design);
    EXPECT_EQ(control("sb1")->height(), 22);
    EXPECT_EQ(control("Panel6")->height(), 29);
    EXPECT_EQ(control("Splitter2")->height(), 385);
}

TEST_F(Sizes, RefuseToShrinkBelowTheDesignSize) {
    const QSize design = window().size();
    // 500 by 300 is below the minimum on both sides, so nothing changes; at 900 by 300 the width
    // is taken and the height stays at the design height.
    ResizeAndSettle(window(), 500, 300);
    EXPECT_EQ(window().size(), design);
    ResizeAndSettle(window(), 900, 300);
    EXPECT_EQ(window().size(), QSize(900, design.height()));
}

TEST_F(Sizes, OnlyTheTreeWidensAndOnlyTheNotesGrowTaller) {
    const QSize design = window().size();
    // 200 extra pixels of width and 100 of height: the width all goes to treev (235 + 200), and
    // the height to treev and GroupBox6 (75 + 100), while the other panels keep their design
    // sizes.
    ResizeAndSettle(window(), design.width() + 200, design.height() + 100);

    EXPECT_EQ(control("treev")->width(), 235 + 200);
    EXPECT_EQ(control("Panel3")->width(), 379);
    EXPECT_EQ(control("treev")->height(), 385 + 100);
    EXPECT_EQ(control("Panel5")->size(), QSize(377, 184));
    EXPECT_EQ(control("Panel4")->size(), QSize(377, 29));
    EXPECT_EQ(control("GroupBox5")->height(), 89);
    EXPECT_EQ(control("GroupBox6")->height(), 75 + 100);
    EXPECT_EQ(control("Panel6")->height(), 29);
    EXPECT_EQ(control("sb1")->height(), 22);
    EXPECT_EQ(control("GroupBox1")->geometry(), QRect(8, 48, 177, 41));
}

TEST_F(Sizes, TimerButtonKeepsItsDistanceFromTheRightEdge) {
    QWidget* timer = control("BitBtn4");
    // The gap is measured from the button's right edge to Panel6's width and must stay the same at
    // each width, down to the design width of 620.
    const int gap = control("Panel6")->width() - timer->geometry().right();
    for (int width : {820, 700, 620}) {
        ResizeAndSettle(window(), width, window().height());
        EXPECT_EQ(control("Panel6")->width() - timer->geometry().right(), gap) << width;
        EXPECT_EQ(timer->y(), 2);
    }
}

} // namespace
