#pragma once
// A fresh main window, shown, for each test; controls are looked up by their names.

#include "mainwindow/tform1.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<kalepo::TForm1>();
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    // The next test's window opens where this one was: leave the pointer over the tree, which
    // has no hint, so that window does not start with a hint in its status bar.
    void TearDown() override {
        if (window_)
            QTest::mouseMove(window_->ui.treev->viewport());
    }

    kalepo::TForm1& window() { return *window_; }

    template <class T = QWidget> T* control(const QString& name) {
        T* found = window_->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << "no control named " << name.toStdString();
        return found;
    }

    QAction* action(const QString& name) { return control<QAction>(name); }

private:
    std::unique_ptr<kalepo::TForm1> window_;
};

template <class Param>
class WindowTestWithParam : public WindowTest, public ::testing::WithParamInterface<Param> {};
