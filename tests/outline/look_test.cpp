// How the view draws: lines between the nodes, and the selection only while it has the focus.

#include "shown_view.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace kalepo {
namespace {

using test::ShownView;

int PixelsOfColour(const QImage& image, QRect area, QColor colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) == colour.rgb();
    return count;
}

TEST(LookTest, SelectionIsShownOnlyWhileTheViewHasTheFocus) {
    QWidget window;
    QLineEdit elsewhere(&window);
    ShownView shown;
    shown.view.setParent(&window);
    shown.view.move(0, 30);
    window.resize(320, 240);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    shown.view.setCurrentIndex(shown.index("Q"));
    const QColor highlight =
        QApplication::palette(&shown.view).color(QPalette::Active, QPalette::Highlight);
    const QRect row = shown.item("Q");

    shown.view.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(shown.view.hasFocus());
    EXPECT_GT(PixelsOfColour(shown.view.viewport()->grab().toImage(), row, highlight), 20);

    elsewhere.setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(shown.view.hasFocus());
    EXPECT_EQ(PixelsOfColour(shown.view.viewport()->grab().toImage(), row, highlight), 0);
    EXPECT_TRUE(shown.view.selectionModel()->isSelected(shown.index("Q"))); // only not shown
}

// Dotted lines join each node to its parent and the top-level nodes to each other: the branch
// area of the row of A (a child of P with a sibling below) holds line pixels above and below its
// middle, those of Q (the last top-level node) only above.
TEST(LookTest, LinesJoinNodesAndTopLevelNodes) {
    ShownView shown;
    const QImage image = shown.view.viewport()->grab().toImage();
    const QColor line = shown.view.palette().color(QPalette::Dark);
    const int step = shown.view.indentation();
    auto column = [&](const char* title, int level, bool upper) {
        const QRect row = shown.item(title);
        const int x = level * step + step / 2;
        return upper ? QRect(x, row.top(), 1, row.height() / 2 - 1)
                     : QRect(x, row.center().y() + 2, 1, row.bottom() - row.center().y() - 2);
    };
    EXPECT_GT(PixelsOfColour(image, column("A", 1, true), line), 0);
    EXPECT_GT(PixelsOfColour(image, column("A", 1, false), line), 0);
    EXPECT_GT(PixelsOfColour(image, column("A", 0, false), line), 0); // P's line runs on to Q
    EXPECT_GT(PixelsOfColour(image, column("Q", 0, true), line), 0);
    EXPECT_EQ(PixelsOfColour(image, column("Q", 0, false), line), 0);
    // The horizontal stroke from A's column towards its label.
    const QRect a = shown.item("A");
    EXPECT_GT(PixelsOfColour(image, QRect(step + step / 2 + 2, a.center().y() - 1, step / 2 - 3, 3),
                             line),
              0);
}

} // namespace
} // namespace kalepo
