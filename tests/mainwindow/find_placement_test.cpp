// The find dialog opens beside the real window on a screen of desktop size (the offscreen
// platform given a 1600 x 1000 screen): to the right of a window in the middle, to the left of
// one against the right edge, over the tree of one filling the screen; never over the fields.

#include "mainwindow/find_dialog.h"
#include "tree_window.h"

#include <QScreen>

namespace kalepo {
namespace {

using testing::TreeWindow;

class FindPlacement : public TreeWindow {
protected:
    void SetUp() override {
        startWith("Paul\nPaula");
        ASSERT_EQ(app.window().screen()->availableGeometry(), QRect(0, 0, 1600, 1000))
            << "the test needs the offscreen platform's wide screen (wide_screen.json)";
    }
    FindDialog* dialog() { return app.window().findDialog(); }
    QRect openDialog() {
        app.action("Chercher1")->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(dialog()->isVisible());
        return dialog()->frameGeometry();
    }
    QRect globalRect(const char* name) {
        QWidget* widget = app.control(name);
        return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    }
    void expectInsideTheScreenAndOffTheFields(const QRect& placed) {
        EXPECT_TRUE(QRect(0, 0, 1600, 1000).contains(placed));
        // The entry's fields, memos and buttons: all of the right panel.
        EXPECT_FALSE(placed.intersects(globalRect("Panel3")));
    }
};

TEST_F(FindPlacement, BesideAWindowInTheMiddle) {
    const QRect window = app.window().frameGeometry();
    const QRect placed = openDialog();
    expectInsideTheScreenAndOffTheFields(placed);
    EXPECT_FALSE(placed.intersects(window));
    EXPECT_GT(placed.left(), window.right());
    EXPECT_EQ(placed.top(), window.top());
}

TEST_F(FindPlacement, LeftOfAWindowAgainstTheRightEdge) {
    app.window().move(1600 - app.window().frameGeometry().width(), 200);
    const QRect window = app.window().frameGeometry();
    const QRect placed = openDialog();
    expectInsideTheScreenAndOffTheFields(placed);
    EXPECT_FALSE(placed.intersects(window));
    EXPECT_LT(placed.right(), window.left());
}

TEST_F(FindPlacement, OverTheTreeOfAWindowFillingTheScreen) {
    app.window().setGeometry(QRect(0, 0, 1600, 1000));
    QApplication::processEvents();
    const QRect placed = openDialog();
    expectInsideTheScreenAndOffTheFields(placed);
    EXPECT_TRUE(globalRect("treev").contains(placed.topLeft()));
}

// Open, it stays where the user put it: choosing "&Chercher" again only brings it forward.
TEST_F(FindPlacement, AnOpenDialogStaysWhereItIs) {
    openDialog();
    dialog()->move(40, 40);
    const QRect placed = openDialog();
    EXPECT_EQ(placed.topLeft(), QPoint(40, 40));
}

} // namespace
} // namespace kalepo
