/*
 * Checks that QtUserDialogs::inputBox shows a titled, labelled line edit with its default fully
 * selected, a 255-character limit and OK as the default button, and that it returns the right text
 * for each way the dialog can end. Each case queues one ModalScript step that inspects the dialog
 * from inside its event loop and then ends it, and the blocking inputBox call that follows is what
 * runs that step. Typed text comes back only when it is confirmed with Enter or OK. Escape,
 * Annuler and a title-bar close all return the default. A second test checks that masked echo
 * hides the typing but still returns it.
 */
#include "platform/qt_user_dialogs.h"

#include "modal_script.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace kalepo {
namespace {

using testing_support::ModalScript;

// Serves both as the text the dialog is opened with and as the expected result of every case that
// cancels.
const QString kDefault = QStringLiteral("Nouvel élément");

// Matches the button's whole text exactly. A missing button is a nonfatal failure, so the rest of
// the step still runs.
QPushButton* ButtonNamed(QDialog& dialog, const QString& text) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

struct InputCase {
    const char* name;
    // Ends the dialog in one particular way; result is what inputBox must then return.
    std::function<void(QDialog&, QLineEdit&)> act;
    QString result;
};

// Names the case in test names and failure messages.
void PrintTo(const InputCase& c, std::ostream* out) {
    *out << c.name;
}

class InputBox : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputBox, ReturnsTypedTextOrDefault) {
    const InputCase& c = GetParam();
    ModalScript script;
    // The step captures c by reference, which works because it runs during the inputBox call
    // below, while c is still in scope.
    script.then<QDialog>([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ajouter"));
        auto* label = dialog.findChild<QLabel*>();
        auto* edit = dialog.findChild<QLineEdit*>();
        // An ASSERT here leaves only the lambda and the dialog stays open. The script's next poll
        // then finds a box with no step left, reports it as unexpected and rejects it, so the test
        // still ends.
        ASSERT_TRUE(label && edit);
        EXPECT_EQ(label->text(), QStringLiteral("Titre :"));
        // The whole default is selected, so the first typed key replaces it; this is why "Dupont"
        // comes back alone rather than appended.
        EXPECT_EQ(edit->selectedText(), kDefault);
        EXPECT_EQ(edit->maxLength(), 255);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
        QPushButton* ok = ButtonNamed(dialog, QStringLiteral("OK"));
        ASSERT_TRUE(ok && ButtonNamed(dialog, QStringLiteral("Annuler")));
        // Being the default button is what makes Return accept the dialog.
        EXPECT_TRUE(ok->isDefault());
        c.act(dialog, *edit);
    });
    EXPECT_EQ(
        QtUserDialogs().inputBox(QStringLiteral("Ajouter"), QStringLiteral("Titre :"), kDefault),
        c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, InputBox,
    ::testing::Values(InputCase{"TypedThenEnter",
                                [](QDialog&, QLineEdit& e) {
                                    // Replaces the selected default; Return then accepts "Dupont".
                                    QTest::keyClicks(&e, QStringLiteral("Dupont"));
                                    QTest::keyClick(&e, Qt::Key_Return);
                                },
                                "Dupont"},
                      InputCase{"EnterKeepsDefault",
                                [](QDialog&, QLineEdit& e) { QTest::keyClick(&e, Qt::Key_Return); },
                                kDefault},
                      InputCase{"AtMost255",
                                [](QDialog& d, QLineEdit& e) {
                                    // Types 300 characters, but maxLength stops at 255, so OK
                                    // returns exactly 255 of them.
                                    QTest::keyClicks(&e, QString(300, QLatin1Char('a')));
                                    ButtonNamed(d, QStringLiteral("OK"))->click();
                                },
                                QString(255, QLatin1Char('a'))},
                      InputCase{"Escape",
                                [](QDialog&, QLineEdit& e) {
                                    QTest::keyClicks(&e, QStringLiteral("Dupont"));
                                    // Escape discards "Dupont", and the caller gets kDefault back.
                                    QTest::keyClick(&e, Qt::Key_Escape);
                                },
                                kDefault},
                      InputCase{"Annuler",
                                [](QDialog& d, QLineEdit& e) {
                                    QTest::keyClicks(&e, QStringLiteral("Dupont"));
                                    ButtonNamed(d, QStringLiteral("Annuler"))->click();
                                },
                                kDefault},
                      InputCase{"TitleBarClose",
                                [](QDialog& d, QLineEdit& e) {
                                    QTest::keyClicks(&e, QStringLiteral("Dupont"));
                                    // Closes the way the window manager does, not by a button.
                                    d.windowHandle()->close();
                                },
                                kDefault}));

// The default is empty here, so the returned "secret" can only come from the typing.
TEST(InputBoxMasked, HidesWhatIsTyped) {
    ModalScript script;
    script.then<QDialog>([](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>();
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        QTest::keyClicks(edit, QStringLiteral("secret"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(QtUserDialogs().inputBox(QStringLiteral("Mot de passe"), QStringLiteral("Mot :"),
                                       QString(), InputEcho::Masked),
              QStringLiteral("secret"));
}

} // namespace
} // namespace kalepo
