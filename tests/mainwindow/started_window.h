#pragma once
// A main window started as the program starts it: a settings file in a temporary folder, the
// creation step run, the window shown, and every box answered from a script.

#include "directory/directory_file.h"
#include "mainwindow/tform1.h"
#include "outline/directory_model.h"
#include "platform/code_page_text.h"
#include "platform/scripted_user_dialogs.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <memory>

namespace kalepo::testing {

class StartedWindow {
public:
    explicit StartedWindow(TempFolder& folder) : folder_(folder) {}

    std::string iniPath() const { return folder_.file("kalepo.ini"); }
    void writeIni(std::string_view text) { WriteFileBytes(iniPath(), text); }
    std::string ini() const { return ReadFileBytes(iniPath()); }

    // Creates the window and runs its creation step; the boxes it shows must be expected first.
    TForm1& start() {
        window_ = std::make_unique<TForm1>();
        window_->FormCreate(QString::fromStdString(iniPath()),
                            QString::fromStdString(folder_.path().string()));
        window_->show();
        QApplication::processEvents();
        return *window_;
    }
    TForm1& window() { return *window_; }
    void destroy() { window_.reset(); }
    ScriptedUserDialogs& boxes() { return *boxes_; }

    template <class T = QWidget> T* control(const QString& name) {
        T* found = window_->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << "no control named " << name.toStdString();
        return found;
    }
    QAction* action(const QString& name) { return control<QAction>(name); }

    // The tree as "A .A1 B", levels as dots.
    std::string shape() {
        const DirectoryTree& tree = window_->model().tree();
        std::string shape;
        for (std::size_t i = 0; i < tree.EntryCount(); ++i) {
            const DirectoryNode* node = tree.NodeAtIndex(static_cast<long long>(i));
            shape += (shape.empty() ? "" : " ") + std::string(node->level(), '.') + node->title();
        }
        return shape;
    }

    QModelIndex indexOf(const std::string& title) {
        const DirectoryTree& tree = window_->model().tree();
        for (std::size_t i = 0; i < tree.EntryCount(); ++i) {
            const DirectoryNode* node = tree.NodeAtIndex(static_cast<long long>(i));
            if (node->title() == title)
                return window_->model().indexOf(node);
        }
        ADD_FAILURE() << "no node " << title;
        return {};
    }

    // A left click on a node's title, as the user makes it.
    void clickNode(const std::string& title) {
        QTreeView* tree = control<QTreeView>("treev");
        const QModelIndex index = indexOf(title);
        tree->scrollTo(index);
        const QRect rect = tree->visualRect(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          rect.topLeft() + QPoint(4, rect.height() / 2));
    }

    // Types the text; a "\n" in it is the Enter key.
    void type(const QString& control, const QString& text) {
        QWidget* widget = this->control(control);
        widget->setFocus();
        for (const QChar c : text) {
            if (c == u'\n') {
                QTest::keyClick(widget, Qt::Key_Return);
            } else {
                // A key event carrying the character, as a keyboard of any language sends it.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(widget, &press);
                QApplication::sendEvent(widget, &release);
            }
        }
    }

    void click(const QString& button) { QTest::mouseClick(control(button), Qt::LeftButton); }

private:
    TempFolder& folder_;
    ScopedScriptedDialogs boxes_;
    std::unique_ptr<TForm1> window_;
};

} // namespace kalepo::testing
