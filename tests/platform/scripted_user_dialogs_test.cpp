/*
 * Checks ScriptedUserDialogs, the test double whose answers come from a script. While a
 * ScopedScriptedDialogs lives, Dialogs() answers from its script in the order the expectations
 * were queued, and every box asked for is recorded in shown. When the code asks for a box other
 * than the next one expected, the double fails the test nonfatally and still returns an answer
 * that does nothing, such as No, the last button or no file. Expectations left unanswered fail at
 * verification.
 */
#include "platform/scripted_user_dialogs.h"

#include <QApplication>
#include <QPrinter>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace kalepo {
namespace {

TEST(ScriptedDialogs, AnswersInOrderAndRecordsEveryBox) {
    QApplication::setApplicationDisplayName(QStringLiteral("Kalepo"));
    // The eight expectations below are consumed in the order of the eight calls that follow; shown
    // then holds one record per call, indexed 0 to 7.
    ScopedScriptedDialogs boxes;
    boxes->expectQuestion(QStringLiteral("Quitter Kalepo ???"), Answer::Closed);
    boxes->expectNotice(MessageKind::Information, QStringLiteral("Kalepo est déjà en fonction !"));
    boxes->expectError(QStringLiteral("Fichier introuvable."));
    boxes->expectInput(QStringLiteral("Titre :"), QStringLiteral("Dupont"));
    // A nullopt answer behaves like a cancel: inputBox returns the caller's default, here
    // "défaut".
    boxes->expectInput(std::nullopt);
    boxes->expectSave(QStringLiteral("/tmp/a.kxt"));
    boxes->expectOpen(std::nullopt);
    // true makes printDialog return PrintChoice::Print.
    boxes->expectPrint(true);

    UserDialogs& d = Dialogs();
    EXPECT_EQ(d.question(MessageKind::Confirmation, QStringLiteral("Quitter Kalepo ???")),
              Answer::Closed);
    d.notice(MessageKind::Information, QStringLiteral("Kalepo est déjà en fonction !"));
    d.errorBox(QStringLiteral("Fichier introuvable."));
    // The scripted "Dupont" wins over the caller's default "x".
    EXPECT_EQ(d.inputBox(QStringLiteral("Ajouter"), QStringLiteral("Titre :"), QStringLiteral("x")),
              QStringLiteral("Dupont"));
    EXPECT_EQ(d.inputBox(QStringLiteral("Mot de passe"), QStringLiteral("Mot :"),
                         QStringLiteral("défaut"), InputEcho::Masked),
              QStringLiteral("défaut"));
    FileDialogSettings save;
    save.fileName = QStringLiteral("sans titre");
    save.defaultSuffix = QStringLiteral("kxt");
    EXPECT_EQ(d.saveFile(save), QStringLiteral("/tmp/a.kxt"));
    EXPECT_EQ(d.openFile(FileDialogSettings()), std::nullopt);
    QPrinter printer;
    EXPECT_EQ(d.printDialog(printer), PrintChoice::Print);

    EXPECT_TRUE(boxes->allAnswered());
    const auto& shown = boxes->shown;
    // Indices follow the calls: 0 question, 1 notice, 2 error, 3 input, 4 masked input, 5 save, 6
    // open, 7 print.
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Confirmation"));
    EXPECT_EQ(shown[1].caption, QStringLiteral("Information"));
    EXPECT_EQ(shown[2].kind, QStringLiteral("error"));
    // The error box's caption is the display name set at the top of this test.
    EXPECT_EQ(shown[2].caption, QStringLiteral("Kalepo"));
    EXPECT_EQ(shown[4].echo, InputEcho::Masked);
    EXPECT_EQ(shown[5].kind, QStringLiteral("save"));
    // For a save, text records the proposed file name, and fileDialog keeps the whole settings for
    // comparison.
    EXPECT_EQ(shown[5].text, QStringLiteral("sans titre"));
    EXPECT_EQ(shown[5].fileDialog, save);
}

TEST(ScriptedDialogs, AChoiceRecordsItsButtonsAndAnswersWithOne) {
    ScopedScriptedDialogs boxes;
    // The scripted answer is a button position, so choice returns 1 (the "&B" button).
    boxes->expectChoice(QStringLiteral("Que faire ?"), 1);
    const QStringList buttons{QStringLiteral("&A"), QStringLiteral("&B"), QStringLiteral("&C")};
    EXPECT_EQ(Dialogs().choice(MessageKind::Confirmation, QStringLiteral("Que faire ?"), buttons),
              1);
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].kind, QStringLiteral("choice"));
    EXPECT_EQ(boxes->shown[0].caption, QStringLiteral("Confirmation"));
    EXPECT_EQ(boxes->shown[0].buttons, buttons);
}

// ---- What a test learns when the code shows other boxes than expected ----

struct MismatchCase {
    const char* name;
    std::function<void(ScriptedUserDialogs&)> expect;
    std::function<void(ScriptedUserDialogs&)> show;
    // Number of nonfatal failures the case must produce, counting those from verifyAllAnswered.
    int failures;
};

// Names the case in test names and failure messages.
void PrintTo(const MismatchCase& c, std::ostream* out) {
    *out << c.name;
}

class ScriptedDialogsMismatch : public ::testing::TestWithParam<MismatchCase> {};

TEST_P(ScriptedDialogsMismatch, FailsTheTestAndAnswersHarmlessly) {
    // Used directly rather than installed, so only the calls in the case reach it.
    ScriptedUserDialogs boxes;
    GetParam().expect(boxes);
    testing::TestPartResultArray results;
    {
        // Captures the failures the case provokes, on this thread only, so that they are counted
        // instead of failing this test.
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        GetParam().show(boxes);
        // Called inside the reporter's scope so that failures from expectations left unanswered
        // are captured too.
        boxes.verifyAllAnswered();
    }
    EXPECT_EQ(results.size(), GetParam().failures);
    // Each failure must be nonfatal, so the code that asked for the box keeps running with the
    // harmless answer.
    for (int i = 0; i < results.size(); ++i)
        EXPECT_TRUE(results.GetTestPartResult(i).nonfatally_failed());
}

// A question that was not expected, or does not match, must be answered No.
const auto kAskQuit = [](ScriptedUserDialogs& b) {
    EXPECT_EQ(b.question(MessageKind::Confirmation, QStringLiteral("Quitter Kalepo ???")),
              Answer::No);
};

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptedDialogsMismatch,
    ::testing::Values(MismatchCase{"UnexpectedBox", [](ScriptedUserDialogs&) {}, kAskQuit, 1},
                      // A choice nobody expected gets its last button, the one that does nothing.
                      MismatchCase{"UnexpectedChoice", [](ScriptedUserDialogs&) {},
                                   [](ScriptedUserDialogs& b) {
                                       // With two buttons, the harmless answer is position 1.
                                       EXPECT_EQ(
                                           b.choice(MessageKind::Confirmation, QStringLiteral("?"),
                                                    {QStringLiteral("a"), QStringLiteral("b")}),
                                           1);
                                   },
                                   1},
                      MismatchCase{"OtherText",
                                   [](ScriptedUserDialogs& b) {
                                       // Same kind of box but different text: one failure, and the
                                       // answer is No, not the scripted Yes.
                                       b.expectQuestion(QStringLiteral("Quitter ?"), Answer::Yes);
                                   },
                                   kAskQuit, 1},
                      MismatchCase{"OtherKind",
                                   [](ScriptedUserDialogs& b) {
                                       // A notice was expected but a question is shown, so the
                                       // kinds differ.
                                       b.expectNotice(QStringLiteral("Quitter Kalepo ???"));
                                   },
                                   kAskQuit, 1},
                      MismatchCase{"OtherNoticeKind",
                                   [](ScriptedUserDialogs& b) {
                                       b.expectNotice(MessageKind::Warning,
                                                      QStringLiteral("Attention"));
                                   },
                                   [](ScriptedUserDialogs& b) {
                                       b.notice(MessageKind::Error, QStringLiteral("Attention"));
                                   },
                                   1},
                      MismatchCase{"UnexpectedSave", [](ScriptedUserDialogs&) {},
                                   [](ScriptedUserDialogs& b) {
                                       // An unexpected save dialog returns no file, as if it had
                                       // been cancelled.
                                       EXPECT_EQ(b.saveFile(FileDialogSettings()), std::nullopt);
                                   },
                                   1},
                      MismatchCase{"NeverShown",
                                   [](ScriptedUserDialogs& b) {
                                       // Neither expectation is ever used, so verification reports
                                       // one failure for each, two in all.
                                       b.expectError(QStringLiteral("Erreur."));
                                       b.expectSave(QStringLiteral("/tmp/a.kxt"));
                                   },
                                   [](ScriptedUserDialogs&) {}, 2}));

} // namespace
} // namespace kalepo
