#pragma once
// Drives real modal boxes from inside their event loop: each step waits until a visible modal
// widget of its type is on top, then acts on it (checks it, types, presses a key). The steps
// run in order, each on the next box shown, so a box that leads to another can be followed.
// A box shown after the last step fails the test and is closed; if an expected box never comes,
// the script gives up after a long while and fails the test. Either way a broken test ends
// instead of hanging.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace kalepo::testing_support {

class ModalScript {
public:
    ModalScript() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    }
    ~ModalScript() { EXPECT_TRUE(steps_.empty()) << steps_.size() << " box(es) never shown"; }

    template <class Widget> ModalScript& then(std::function<void(Widget&)> act) {
        steps_.push_back([act](QWidget& top) {
            auto* widget = qobject_cast<Widget*>(&top);
            if (widget)
                act(*widget);
            return widget != nullptr;
        });
        timer_.start();
        return *this;
    }

private:
    void poll() {
        QWidget* top = QApplication::activeModalWidget();
        if (top && !top->isVisible())
            top = nullptr;
        if (steps_.empty()) {
            // Any further box is one the test did not expect; close it so the test ends.
            if (top) {
                ADD_FAILURE() << "unexpected box \"" << top->windowTitle().toStdString() << "\"";
                closeAll();
            }
            return;
        }
        if (top && steps_.front()(*top)) {
            steps_.pop_front();
            idle_ = 0;
            return;
        }
        if (++idle_ > kGiveUpAfterPolls) {
            ADD_FAILURE() << "the expected box was not shown";
            steps_.clear();
            closeAll();
        }
    }

    static void closeAll() {
        for (int i = 0; i < 10 && QApplication::activeModalWidget(); ++i) {
            QWidget* open = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QDialog*>(open))
                dialog->reject();
            else
                open->close();
        }
    }

    static constexpr int kGiveUpAfterPolls = 3000;
    std::deque<std::function<bool(QWidget&)>> steps_;
    QTimer timer_;
    int idle_ = 0;
};

} // namespace kalepo::testing_support
