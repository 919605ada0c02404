/*
 * Checks the message boxes of QtUserDialogs: one-button notices, yes/no questions and choices
 * among the caller's own buttons. Each test queues a ModalScript step that inspects the live box
 * (caption, icon, text, buttons, default button, position on screen) and then ends it. The
 * blocking call to the dialog method is what runs that step. For questions and choices, the value
 * returned must match how the box was ended. BoxTest sets the application display name first,
 * because the general error box and the plain notice take it as their caption.
 */
#include "platform/qt_user_dialogs.h"

#include "modal_script.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace kalepo {
namespace {

using testing_support::ModalScript;

// Keeps the order of box.buttons(), so comparisons also check the order of the buttons.
QStringList ButtonTexts(const QMessageBox& box) {
    QStringList texts;
    for (const QAbstractButton* button : box.buttons())
        texts << button->text();
    return texts;
}

// Allows a Manhattan distance of at most 2 pixels for rounding. For example, a box centre at
// 641,400 against a screen centre at 640,401 gives 1+1=2 and passes.
void ExpectCentredOnScreen(const QWidget& widget) {
    const QPoint screenCentre = widget.screen()->availableGeometry().center();
    const QPoint centre = widget.frameGeometry().center();
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2)
        << "box centre " << centre.x() << "," << centre.y() << " screen centre " << screenCentre.x()
        << "," << screenCentre.y();
}

class BoxTest : public ::testing::Test {
protected:
    // The GeneralError and Plain cases expect this name, "Kalepo", as their caption.
    void SetUp() override { QApplication::setApplicationDisplayName(QStringLiteral("Kalepo")); }
    QtUserDialogs dialogs;
};

// ---- Boxes with one button ----

struct OneButtonCase {
    const char* name;
    // Calls the UserDialogs method under test; caption and icon are what the box must show for it.
    std::function<void(UserDialogs&, const QString&)> show;
    QString caption;
    QMessageBox::Icon icon;
};

// Names the case in test names and failure messages.
void PrintTo(const OneButtonCase& c, std::ostream* out) {
    *out << c.name;
}

class OneButtonBox : public BoxTest, public ::testing::WithParamInterface<OneButtonCase> {};

TEST_P(OneButtonBox, ShowsCaptionIconAndOk) {
    const OneButtonCase& c = GetParam();
    // Markup must show as typed: error texts carry file names.
    const QString text = QStringLiteral("Impossible d'écrire dans <b>/tmp/a & b</b>.");
    ModalScript script;
    script.then<QMessageBox>([&](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), c.caption);
        EXPECT_EQ(box.icon(), c.icon);
        EXPECT_EQ(box.text(), text);
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        EXPECT_EQ(ButtonTexts(box), QStringList{QStringLiteral("OK")});
        EXPECT_TRUE(box.isModal());
        ExpectCentredOnScreen(box);
        // Return presses OK, the box's only button, so the show call below returns.
        QTest::keyClick(&box, Qt::Key_Return);
    });
    c.show(dialogs, text);
}

// The cases map kinds to Qt icons: Error to Critical, Confirmation to Question. errorBox and
// plainNotice both take the display name as caption; only plainNotice has no icon.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OneButtonBox,
    ::testing::Values(
        OneButtonCase{"Warning",
                      [](UserDialogs& d, const QString& t) { d.notice(MessageKind::Warning, t); },
                      "Avertissement", QMessageBox::Warning},
        OneButtonCase{"Error",
                      [](UserDialogs& d, const QString& t) { d.notice(MessageKind::Error, t); },
                      "Erreur", QMessageBox::Critical},
        OneButtonCase{
            "Information",
            [](UserDialogs& d, const QString& t) { d.notice(MessageKind::Information, t); },
            "Information", QMessageBox::Information},
        OneButtonCase{
            "Confirmation",
            [](UserDialogs& d, const QString& t) { d.notice(MessageKind::Confirmation, t); },
            "Confirmation", QMessageBox::Question},
        OneButtonCase{"GeneralError", [](UserDialogs& d, const QString& t) { d.errorBox(t); },
                      "Kalepo", QMessageBox::Critical},
        OneButtonCase{"Plain", [](UserDialogs& d, const QString& t) { d.plainNotice(t); }, "Kalepo",
                      QMessageBox::NoIcon}));

// ---- Questions ----

QAbstractButton* ButtonNamed(QMessageBox& box, const QString& text) {
    // Compares the full label including its mnemonic ampersand, so callers pass "&Oui", not "Oui".
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == text)
            return button;
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

struct EndCase {
    const char* name;
    std::function<void(QMessageBox&)> end;
    // The answer question must return once end has closed the box.
    Answer answer;
};

// Names the case in test names and failure messages.
void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

class Question : public BoxTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(Question, AnswersByHowTheBoxEnds) {
    const EndCase& c = GetParam();
    ModalScript script;
    script.then<QMessageBox>([&](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Confirmation"));
        EXPECT_EQ(box.icon(), QMessageBox::Question);
        EXPECT_EQ(box.text(), QStringLiteral("Quitter Kalepo ???"));
        // Oui must come before Non, and the check below requires Oui to be the default, so Enter
        // means yes.
        EXPECT_EQ(ButtonTexts(box), (QStringList{QStringLiteral("&Oui"), QStringLiteral("&Non")}));
        ASSERT_NE(box.defaultButton(), nullptr);
        EXPECT_EQ(box.defaultButton()->text(), QStringLiteral("&Oui"));
        ExpectCentredOnScreen(box);
        c.end(box);
    });
    EXPECT_EQ(dialogs.question(MessageKind::Confirmation, QStringLiteral("Quitter Kalepo ???")),
              c.answer);
}

// Enter and Oui give Yes, Escape and Non give No. A title-bar close gives Closed, an answer
// distinct from both.
INSTANTIATE_TEST_SUITE_P(
    Endings, Question,
    ::testing::Values(
        EndCase{"Enter", [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); }, Answer::Yes},
        EndCase{"Oui", [](QMessageBox& b) { ButtonNamed(b, QStringLiteral("&Oui"))->click(); },
                Answer::Yes},
        EndCase{"Escape", [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }, Answer::No},
        EndCase{"Non", [](QMessageBox& b) { ButtonNamed(b, QStringLiteral("&Non"))->click(); },
                Answer::No},
        // What the window manager does when the title bar's close button is pressed.
        EndCase{"TitleBarClose", [](QMessageBox& b) { b.windowHandle()->close(); },
                Answer::Closed}));

// A question with the caller's own buttons: the first is the default (Enter), the last answers
// Escape and a close by the title bar, so that every end but a deliberate click is the harmless
// one.
struct ChoiceEnd {
    const char* name;
    std::function<void(QMessageBox&)> end;
    // Zero-based position of the expected button within the list passed to choice.
    int chosen;
};

void PrintTo(const ChoiceEnd& c, std::ostream* out) {
    *out << c.name;
}

class Choice : public BoxTest, public ::testing::WithParamInterface<ChoiceEnd> {};

TEST_P(Choice, AnswersWithThePositionOfTheButton) {
    const QStringList buttons{QStringLiteral("&Garder les deux"),
                              QStringLiteral("&Remplacer l'autre version"),
                              QStringLiteral("Re&tour")};
    ModalScript script;
    script.then<QMessageBox>([&](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Confirmation"));
        EXPECT_EQ(box.icon(), QMessageBox::Question);
        EXPECT_EQ(box.text(), QStringLiteral("Deux lignes\nde texte"));
        EXPECT_EQ(ButtonTexts(box), buttons);
        ASSERT_NE(box.defaultButton(), nullptr);
        // The first button is the default, so Enter chooses position 0.
        EXPECT_EQ(box.defaultButton()->text(), buttons.first());
        GetParam().end(box);
    });
    EXPECT_EQ(
        dialogs.choice(MessageKind::Confirmation, QStringLiteral("Deux lignes\nde texte"), buttons),
        GetParam().chosen);
}

// With three buttons, Escape and a title-bar close both give 2, the last position. The name
// generator turns each case name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Endings, Choice,
    ::testing::Values(
        ChoiceEnd{"Enter", [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); }, 0},
        ChoiceEnd{"Second",
                  [](QMessageBox& b) {
                      // The middle button, position 1.
                      ButtonNamed(b, QStringLiteral("&Remplacer l'autre version"))->click();
                  },
                  1},
        ChoiceEnd{"Escape", [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }, 2},
        ChoiceEnd{"TitleBarClose", [](QMessageBox& b) { b.windowHandle()->close(); }, 2}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kalepo
