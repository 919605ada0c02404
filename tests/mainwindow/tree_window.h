#pragma once
// A started window on a small directory of our own, with the pointer actions the tree commands
// need: right clicks on a node or on empty space, and the pop-up menu's items.

#include "started_window.h"
#include "tests/directory/tree_builder.h"

#include <QContextMenuEvent>
#include <QTreeView>

namespace kalepo::testing {

class TreeWindow : public ::testing::Test {
protected:
    // Saves the outline (every record's TelPrive is its title) and starts the window on it.
    void startWith(std::string_view outline) {
        path = folder.file("amis.kxt");
        SaveDirectory(MakeTree(outline), path);
        app.writeIni("[Last File]\r\n1=" + path + "\r\n");
        app.start();
    }

    QTreeView* tree() { return app.control<QTreeView>("treev"); }
    QString text(const QString& name) { return app.control<QLineEdit>(name)->text(); }
    std::string currentTitle() {
        const DirectoryNode* node = app.window().model().nodeOf(tree()->currentIndex());
        return node ? node->title() : "(none)";
    }

    // A right click at a point of the tree, as the user makes it: press, release, then the
    // pop-up menu's request. The menu is left open.
    void rightClickAt(QPoint at) {
        QTest::mouseClick(tree()->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, tree()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree()->viewport(), &menu);
    }
    void rightClickNode(const std::string& title) {
        const QModelIndex index = app.indexOf(title);
        tree()->scrollTo(index);
        const QRect rect = tree()->visualRect(index);
        rightClickAt(rect.topLeft() + QPoint(4, rect.height() / 2));
    }
    void rightClickEmptySpace() { rightClickAt(QPoint(4, tree()->viewport()->height() - 2)); }

    // Chooses an item of the pop-up menu opened by the last right click.
    void choose(const QString& item) {
        app.window().PopupMenu1->close();
        app.action(item)->trigger();
    }
    void chooseOn(const std::string& rightClicked, const QString& item) {
        rightClickNode(rightClicked);
        choose(item);
    }

    TempFolder folder;
    StartedWindow app{folder};
    std::string path;
};

} // namespace kalepo::testing
