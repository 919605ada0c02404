// The Tab order of the window, and Enter and Escape standing for Enregistrer and Annuler.

#include "window_fixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

using Keyboard = WindowTest;

// Presses Tab as often as there are names, and gives the name of each control it reached.
QStringList WalkWithTab(int steps) {
    // Each step sends Tab to whichever widget holds the focus at that moment, so a widget must be
    // focused before the first call.
    QStringList reached;
    for (int i = 0; i < steps; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    return reached;
}

// The two buttons are shown and the two BitBtns enabled because Tab skips hidden and disabled
// controls; starting from Memo1 and ending on it proves the order wraps around.
TEST_F(Keyboard, TabVisitsEveryControlInTheWindowsOrder) {
    // Offer every control, as edit and create modes together would.
    control("b_enr")->show();
    control("b_ann")->show();
    control("BitBtn1")->setEnabled(true);
    control("BitBtn2")->setEnabled(true);
    control("Memo1")->setFocus();

    // In the order they are laid out, each field followed by the button beside it.
    const QStringList order = {
        "Memo2",        "b_enr", "b_ann",        "BitBtn1", "BitBtn2",      "raz",
        "BitBtn4",      "treev", "itemname",     "Edit1",   "SpeedButton1", "Edit2",
        "SpeedButton2", "Edit3", "SpeedButton3", "Edit4",   "SpeedButton4", "Edit5",
        "SpeedButton5", "Edit6", "SpeedButton6", "Memo1"};
    EXPECT_EQ(WalkWithTab(order.size()), order);
}

// Left as the window starts, b_enr, b_ann, BitBtn1 and BitBtn2 drop out of the cycle.
TEST_F(Keyboard, TabPassesOverHiddenAndDisabledControls) {
    control("Memo1")->setFocus();
    const QStringList order = {
        "Memo2",        "raz",   "BitBtn4",      "treev", "itemname",     "Edit1",
        "SpeedButton1", "Edit2", "SpeedButton2", "Edit3", "SpeedButton3", "Edit4",
        "SpeedButton4", "Edit5", "SpeedButton5", "Edit6", "SpeedButton6", "Memo1"};
    EXPECT_EQ(WalkWithTab(order.size()), order);
}

struct KeyCase {
    const char* field;
    Qt::Key key;
    const char* button;
    bool shown;
    bool enabled;
    // How many times the button's clicked signal should fire after the one key press.
    int clicks;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.field << " key " << c.key << " " << c.button << (c.shown ? " shown" : " hidden")
        << (c.enabled ? "" : " disabled");
}

class KeyInField : public WindowTestWithParam<KeyCase> {};

// The button is made visible and enabled as each case says, then the key is pressed in the field
// while the spy counts clicks.
TEST_P(KeyInField, ClicksItsButtonOnlyWhileOffered) {
    const KeyCase& c = GetParam();
    auto* button = control<QPushButton>(c.button);
    button->setVisible(c.shown);
    button->setEnabled(c.enabled);
    QSignalSpy clicked(button, &QPushButton::clicked);

    auto* field = control<QLineEdit>(c.field);
    field->setFocus();
    QTest::keyClick(field, c.key);
    EXPECT_EQ(clicked.count(), c.clicks);
}

// Return or Enter clicks b_enr and Escape clicks b_ann, but only while that button is both shown
// and enabled; otherwise the count stays 0.
const KeyCase kKeys[] = {
    {"Edit1", Qt::Key_Return, "b_enr", false, true, 0},
    {"Edit1", Qt::Key_Return, "b_enr", true, true, 1},
    {"Edit1", Qt::Key_Return, "b_enr", true, false, 0},
    {"Edit6", Qt::Key_Enter, "b_enr", true, true, 1},
    {"itemname", Qt::Key_Return, "b_enr", true, true, 1},
    {"Edit1", Qt::Key_Escape, "b_ann", false, true, 0},
    {"Edit1", Qt::Key_Escape, "b_ann", true, true, 1},
    {"Edit1", Qt::Key_Escape, "b_ann", true, false, 0},
    {"Edit4", Qt::Key_Escape, "b_ann", true, true, 1},
};

INSTANTIATE_TEST_SUITE_P(Window, KeyInField, ::testing::ValuesIn(kKeys));

// In the multi-line address, Return inserts a line break rather than saving, and Escape clicks
// neither button.
TEST_F(Keyboard, EnterInMemoStartsANewLineEvenWhileSaveIsOffered) {
    auto* save = control<QPushButton>("b_enr");
    auto* cancel = control<QPushButton>("b_ann");
    save->show();
    cancel->show();
    QSignalSpy saved(save, &QPushButton::clicked);
    QSignalSpy cancelled(cancel, &QPushButton::clicked);

    auto* memo = control<QPlainTextEdit>("Memo1");
    memo->setFocus();
    QTest::keyClicks(memo, "1 rue Haute");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "Paris");
    QTest::keyClick(memo, Qt::Key_Escape);

    EXPECT_EQ(memo->toPlainText(), "1 rue Haute\nParis");
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(cancelled.count(), 0);
}

} // namespace
