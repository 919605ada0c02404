#pragma once
// A view on screen (the offscreen platform) with a fixed size and font, over the directory
//   P (expanded)
//     A
//     C (collapsed)
//       C1
//   Q
// and points of its viewport named by the part of a row they fall on.

#include "outline/tda_tree_view.h"
#include "outline_test_support.h"

#include <QFont>
#include <QTest>

#include <functional>
#include <string>

namespace kalepo::test {

// Counts the drags that would start instead of running QDrag::exec, which blocks.
class RecordingView : public TDATreeView {
public:
    int dragsStarted = 0;

protected:
    void startNodeDrag() override { ++dragsStarted; }
};

class ShownView {
public:
    ShownView() {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(12);
        view.setFont(font);
        view.resize(300, 200);
        DirectoryModel& model = *view.directoryModel();
        AddNode(model, nullptr, "P");
        AddNode(model, node("P"), "A");
        AddNode(model, node("P"), "C");
        AddNode(model, node("C"), "C1");
        AddNode(model, nullptr, "Q");
        view.expand(index("P"));
        view.show();
        (void)QTest::qWaitForWindowExposed(&view);
    }

    DirectoryModel& model() { return *view.directoryModel(); }
    DirectoryNode* node(const char* title) { return Find(model().tree(), title); }
    QModelIndex index(const char* title) { return model().indexOf(node(title)); }
    std::string shape() { return Shape(model().tree()); }

    QRect item(const char* title) { return view.visualRect(index(title)); }
    int rowMiddle(const char* title) { return item(title).center().y(); }
    QPoint onLabel(const char* title) { return {item(title).left() + 3, rowMiddle(title)}; }
    // The first pixel right of the label: the text and the item delegate's margins.
    int labelEnd(const char* title) {
        return item(title).left() + view.sizeHintForIndex(index(title)).width();
    }
    QPoint rightOfLabel(const char* title) {
        return {view.viewport()->width() - 4, rowMiddle(title)};
    }
    // The last indentation step before the item, where its own expand button is drawn.
    QPoint onOwnBranch(const char* title) {
        return {item(title).left() - view.indentation() / 2, rowMiddle(title)};
    }
    QPoint onFirstIndentStep(const char* title) { return {2, rowMiddle(title)}; }
    QPoint belowLastRow() { return {20, view.viewport()->height() - 4}; }

    RecordingView view;
};

// A named point of a shown view, for tables of cases.
struct NamedPoint {
    std::string name;
    std::function<QPoint(ShownView&)> at;
};

inline void PrintTo(const NamedPoint& point, std::ostream* out) {
    *out << point.name;
}

} // namespace kalepo::test
