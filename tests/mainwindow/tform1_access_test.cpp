// The access password through the real window: the question before the window is first shown,
// and "&Mot de passe", with the boxes answered from a script and the settings file on disk.

#include "access/access_password.h"
#include "started_window.h"

#include <QCoreApplication>
#include <QTimer>

#include <sys/stat.h>

namespace kalepo {
namespace {

using testing::AsOrdinaryUser;
using testing::StartedWindow;
using testing::TempFolder;

// Caption of the question asked while the window is created; expectBox checks the first box shown
// against it whenever a password is stored.
const QString kStartCaption = QStringLiteral("Kalepo : Accès protégé");
// Caption of every box the "Mot de passe" action shows: the current password, the new one and its
// confirmation.
const QString kChangeCaption = QStringLiteral("Kalepo : Saisie du mot de passe");

// Each test gets its own empty folder and a window bound to it. The folder is declared first
// because members are built in declaration order, and app keeps a reference to the folder.
class AccessPassword : public ::testing::Test {
protected:
    TempFolder folder;
    StartedWindow app{folder};

    // The value of [User] "PW" as the program reads it.
    QString storedPassword() {
        // Reads through IniProfile instead of searching the bytes, so the check holds whatever
        // line ends or section order the window writes.
        return IniProfile(QString::fromStdString(app.iniPath()))
            .readString(QStringLiteral("User"), QStringLiteral("PW"));
    }
    void writeStored(const std::string& value) {
        // Writes the whole file: a [Pos] section, then [User], then a [Com] section. The tests
        // later search the raw text for "[Com]\r\nPort=COM2\r\n" and "[User]\r\nPW=\r\n", so these
        // exact CR LF line ends matter.
        app.writeIni("[Pos]\r\ntop=0\r\n[User]\r\nPW=" + value + "\r\n[Com]\r\nPort=COM2\r\n");
    }
    void expectBox(std::size_t i, const QString& caption, const QString& prompt) {
        // ASSERT in a void helper returns from the helper only, so the calling test goes on with
        // its other checks even when fewer boxes were shown than i + 1.
        ASSERT_LT(i, app.boxes().shown.size());
        const auto& box = app.boxes().shown.at(i);
        EXPECT_EQ(box.caption, caption);
        EXPECT_EQ(box.text, prompt);
        // Every password box, at start and during a change, must mask what is typed and open
        // empty.
        EXPECT_EQ(box.echo, InputEcho::Masked) << "the password was shown as typed";
        EXPECT_EQ(box.defaultText, "");
    }
};

// No settings file is written here, so no password is stored and the window opens without asking
// anything.
TEST_F(AccessPassword, WithoutAPasswordTheWindowOpensWithoutAQuestion) {
    TForm1& w = app.start();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(app.boxes().shown.empty());
}

struct StartCase {
    const char* name;
    QString password;             // the password set; stored as its hash
    const char* stored;           // or this value, as stored by hand or by an earlier version
    std::optional<QString> typed; // nothing: "Annuler"
    bool admitted;
};

// Gives gtest the case name to print instead of dumping the struct's bytes, QString members
// included.
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class StartQuestion : public AccessPassword, public ::testing::WithParamInterface<StartCase> {};

// A stored value that is neither a hash nor old codes, such as "motdepasse", is refused even when
// exactly that text is typed, so a plain value in the file never works as a password.
TEST_P(StartQuestion, AdmitsOnlyTheExactPassword) {
    // With stored null, the password is hashed now; value() throws if StoredPassword returns no
    // value. For example, HashRight stores the hash of "Secret 1", and typing "Secret 1" is
    // admitted.
    writeStored(GetParam().stored ? std::string(GetParam().stored)
                                  : StoredPassword(GetParam().password).value().toStdString());
    // Byte snapshot of the file before the start; a refused start must leave it unchanged.
    const std::string before = app.ini();
    // The answer must be queued before start(), because FormCreate asks during start(). A null
    // typed value answers "Annuler".
    app.boxes().expectInput("Mot de passe : ", GetParam().typed);
    if (!GetParam().admitted)
        app.boxes().expectNotice(MessageKind::Error, "Accès refusé, mot de passe incorrect");
    TForm1& w = app.start();
    expectBox(0, kStartCaption, "Mot de passe : ");
    // The window stays shown only for an admitted password. A refusal leaves it hidden.
    EXPECT_EQ(w.isVisible(), GetParam().admitted);
    if (!GetParam().admitted) {
        // A refused start writes nothing, not even when its window goes.
        app.destroy();
        EXPECT_EQ(app.ini(), before);
    }
}

// Hash cases compare exactly: a different case, a missing trailing space or "Annuler" all refuse.
// The old-codes value "979899" admits "abc" but not "ABC", and "9997102233" admits "café".
INSTANTIATE_TEST_SUITE_P(
    Cases, StartQuestion,
    ::testing::Values(StartCase{"HashRight", "Secret 1", nullptr, "Secret 1", true},
                      StartCase{"HashOtherCase", "Secret 1", nullptr, "secret 1", false},
                      StartCase{"HashTrailingSpaceCounts", "abc ", nullptr, "abc", false},
                      StartCase{"HashCancelled", "abc", nullptr, std::nullopt, false},
                      StartCase{"OldCodesRight", "", "979899", "abc", true},
                      StartCase{"OldCodesCapitals", "", "979899", "ABC", false},
                      StartCase{"OldCodesAccent", "", "9997102233", QStringLiteral("café"), true},
                      StartCase{"OldCodesCancelled", "", "979899", std::nullopt, false},
                      StartCase{"HandEditedValue", "", "motdepasse", "motdepasse", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the window as the program entry does, not through start(), so the refusal has a real event
// loop to end.
TEST_F(AccessPassword, ARefusedStartEndsTheProgramOnceItsEventLoopRuns) {
    writeStored("979899");
    app.boxes().expectInput("Mot de passe : ", "xyz");
    app.boxes().expectNotice(MessageKind::Error, "Accès refusé, mot de passe incorrect");
    // As the program entry does it: create, show, run the event loop.
    TForm1 w;
    w.FormCreate(QString::fromStdString(app.iniPath()),
                 QString::fromStdString(folder.path().string()));
    w.show();
    // Should the program not end, this ends the loop with another code.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    // exec() returns 0 only if the refused start asked the application to quit with code 0 once
    // the loop ran.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(w.isVisible());
}

// Hiding and showing again must not ask a second time: the count stays at the single start
// question.
TEST_F(AccessPassword, TheQuestionIsAskedOnlyAtTheFirstShowing) {
    writeStored("979899");
    app.boxes().expectInput("Mot de passe : ", "abc");
    TForm1& w = app.start();
    w.hide();
    w.show();
    EXPECT_EQ(app.boxes().shown.size(), 1u);
}

// With no password stored, the change asks no current password: only the new one and its
// confirmation, as boxes 0 and 1.
TEST_F(AccessPassword, SettingAPasswordStoresASaltedHash) {
    TForm1& w = app.start();
    app.boxes().expectInput("Nouveau mot de passe : ", "abc");
    app.boxes().expectInput("Confirmer le mot de passe : ", "abc");
    // Triggering the action runs the whole change at once. The queued answers are taken in order.
    w.ui.Motdepasse1->trigger();
    expectBox(0, kChangeCaption, "Nouveau mot de passe : ");
    expectBox(1, kChangeCaption, "Confirmer le mot de passe : ");
    const QString stored = storedPassword();
    // The stored value uses the PHC form of Argon2id, with the algorithm first, then its costs,
    // salt and hash.
    EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.toStdString();
    EXPECT_TRUE(PasswordMatches("abc", stored));
    EXPECT_FALSE(PasswordMatches("ABC", stored));
    // No trace of an old-codes value may be left in the file.
    EXPECT_EQ(app.ini().find("979899"), std::string::npos);
    // The same password again gets another salt.
    EXPECT_NE(StoredPassword("abc"), stored);
}

// Box 0 is the start question, so the change's boxes are 1 (current), 2 (new) and 3
// (confirmation).
TEST_F(AccessPassword, AChangeAsksForTheCurrentPasswordAndReplacesTheOldCodes) {
    writeStored("979899");
    app.boxes().expectInput("Mot de passe : ", "abc");
    TForm1& w = app.start();
    app.boxes().expectInput("Mot de passe actuel : ", "abc");
    app.boxes().expectInput("Nouveau mot de passe : ", QStringLiteral("été 2024"));
    app.boxes().expectInput("Confirmer le mot de passe : ", QStringLiteral("été 2024"));
    w.ui.Motdepasse1->trigger();
    expectBox(1, kChangeCaption, "Mot de passe actuel : ");
    expectBox(2, kChangeCaption, "Nouveau mot de passe : ");
    EXPECT_TRUE(PasswordMatches(QStringLiteral("été 2024"), storedPassword()));
    EXPECT_FALSE(PasswordMatches("abc", storedPassword()));
    // The rest of the settings file is left as it was.
    EXPECT_NE(app.ini().find("[Com]\r\nPort=COM2\r\n"), std::string::npos);
}

// Two wrong answers in turn: "abc " with a trailing space, and "Annuler". Each must show "Mot de
// passe erroné." and leave the file byte for byte as it was.
TEST_F(AccessPassword, AWrongCurrentPasswordChangesNothing) {
    writeStored("979899");
    app.boxes().expectInput("Mot de passe : ", "abc");
    TForm1& w = app.start();
    const std::string before = app.ini();
    for (const std::optional<QString>& wrong :
         {std::optional<QString>("abc "), std::optional<QString>(std::nullopt)}) {
        app.boxes().expectInput("Mot de passe actuel : ", wrong);
        app.boxes().expectNotice(MessageKind::Error, "Mot de passe erroné.");
        w.ui.Motdepasse1->trigger();
    }
    EXPECT_EQ(app.ini(), before);
}

// An empty answer or "Annuler" at the new-password box clears the password with no confirmation
// box.
TEST_F(AccessPassword, AnEmptyNewPasswordClearsTheProtection) {
    writeStored(StoredPassword("abc")->toStdString());
    app.boxes().expectInput("Mot de passe : ", "abc");
    TForm1& w = app.start();
    for (const std::optional<QString>& none :
         {std::optional<QString>(""), std::optional<QString>(std::nullopt)}) {
        // The hash is stored again before each round, so the second round also starts from a
        // protected file.
        writeStored(StoredPassword("abc")->toStdString());
        app.boxes().expectInput("Mot de passe actuel : ", "abc");
        app.boxes().expectInput("Nouveau mot de passe : ", none);
        app.boxes().expectNotice(MessageKind::Information, "Mot de passe effacé.");
        w.ui.Motdepasse1->trigger();
        EXPECT_NE(app.ini().find("[User]\r\nPW=\r\n"), std::string::npos) << app.ini();
    }
}

TEST_F(AccessPassword, ASettingsFileThatCannotBeWrittenKeepsThePassword) {
    writeStored("979899");
    app.boxes().expectInput("Mot de passe : ", "abc");
    TForm1& w = app.start();
    const std::string before = app.ini();
    ::chmod(app.iniPath().c_str(), 0444);
    ::chmod(folder.path().c_str(), 0555);
    AsOrdinaryUser ordinary;
    app.boxes().expectInput("Mot de passe actuel : ", "abc");
    app.boxes().expectInput("Nouveau mot de passe : ", "");
    // The error text carries the full path of the settings file in place of %1.
    app.boxes().expectError(
        QStringLiteral("Impossible d'écrire dans %1.").arg(QString::fromStdString(app.iniPath())));
    w.ui.Motdepasse1->trigger();
    EXPECT_EQ(app.ini(), before);
}

// The new password is written at once: a fresh window built on the same folder asks for it, and
// "abc" is admitted.
TEST_F(AccessPassword, TheChangeTakesEffectAtTheNextStart) {
    TForm1& w = app.start();
    app.boxes().expectInput("Nouveau mot de passe : ", "abc");
    app.boxes().expectInput("Confirmer le mot de passe : ", "abc");
    w.ui.Motdepasse1->trigger();
    app.destroy();
    app.boxes().expectInput("Mot de passe : ", "abc");
    EXPECT_TRUE(app.start().isVisible());
}

// The new password is typed twice; only two equal answers change the stored value.
struct ConfirmCase {
    const char* name;
    // A null value answers the confirmation box with "Annuler".
    std::optional<QString> confirmed; // nothing: "Annuler"
};

void PrintTo(const ConfirmCase& c, std::ostream* os) {
    *os << c.name;
}

class Confirmation : public AccessPassword, public ::testing::WithParamInterface<ConfirmCase> {};

// The stored old codes are "abc", and the new password typed is "Secret 1". Boxes 0 to 3 are the
// start question, the current password, the new one and the confirmation.
TEST_P(Confirmation, ThatDiffersSaysSoAndChangesNothing) {
    writeStored("979899");
    app.boxes().expectInput("Mot de passe : ", "abc");
    TForm1& w = app.start();
    const std::string before = app.ini();
    app.boxes().expectInput("Mot de passe actuel : ", "abc");
    app.boxes().expectInput("Nouveau mot de passe : ", "Secret 1");
    app.boxes().expectInput("Confirmer le mot de passe : ", GetParam().confirmed);
    app.boxes().expectNotice(MessageKind::Error,
                             "Les deux mots de passe sont différents : mot de passe inchangé.");
    w.ui.Motdepasse1->trigger();
    expectBox(3, kChangeCaption, "Confirmer le mot de passe : ");
    EXPECT_EQ(app.ini(), before);
    // The old password still opens after a failed confirmation.
    EXPECT_TRUE(PasswordMatches("abc", storedPassword()));
}

// A different case, one trailing space, a typo, an empty answer and "Annuler" all count as
// different from "Secret 1". An empty confirmation does not clear the password either.
INSTANTIATE_TEST_SUITE_P(Answers, Confirmation,
                         ::testing::Values(ConfirmCase{"OtherCase", "secret 1"},
                                           ConfirmCase{"TrailingSpace", "Secret 1 "},
                                           ConfirmCase{"Typo", "Secret 2"},
                                           ConfirmCase{"Empty", ""},
                                           ConfirmCase{"Cancelled", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// The count includes notices: the start question, the current password, the empty new password and
// the "effacé" notice make 4. A confirmation box would make 5.
TEST_F(AccessPassword, ClearingThePasswordIsNotAskedTwice) {
    writeStored("979899");
    app.boxes().expectInput("Mot de passe : ", "abc");
    TForm1& w = app.start();
    app.boxes().expectInput("Mot de passe actuel : ", "abc");
    app.boxes().expectInput("Nouveau mot de passe : ", "");
    app.boxes().expectNotice(MessageKind::Information, "Mot de passe effacé.");
    w.ui.Motdepasse1->trigger();
    EXPECT_EQ(app.boxes().shown.size(), 4u);
    EXPECT_EQ(storedPassword(), "");
}

// A stored hash whose costs were edited is a damaged value: the start is refused at once, as
// for any value edited by hand, instead of checking for minutes or for ever.
TEST_F(AccessPassword, AHashWithEditedCostsRefusesTheStartAtOnce) {
    // Each pair raises one cost of a fresh hash, the time cost t or the memory cost m, to
    // 4294967295, the largest 32-bit unsigned value.
    for (const auto& [from, to] :
         {std::pair{",t=2,", ",t=4294967295,"}, std::pair{"m=65536,", "m=4294967295,"}}) {
        QString stored = StoredPassword("abc").value();
        // Guards that the fresh hash holds the expected text, so the replace really edits it and
        // the loop does not test an untouched hash.
        ASSERT_TRUE(stored.contains(from));
        writeStored(stored.replace(from, to).toStdString());
        const std::string before = app.ini();
        app.boxes().expectInput("Mot de passe : ", "abc");
        app.boxes().expectNotice(MessageKind::Error, "Accès refusé, mot de passe incorrect");
        // The window is refused at once. Destroying it before the comparison lets any writing on
        // the way out happen first, and the next round starts a new window.
        EXPECT_FALSE(app.start().isVisible());
        app.destroy();
        EXPECT_EQ(app.ini(), before);
    }
}

} // namespace
} // namespace kalepo
