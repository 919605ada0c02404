// Find through the real window: the dialog, the search step and what a match shows.

#include "mainwindow/find_dialog.h"
#include "platform/code_page_text.h"
#include "tree_window.h"

#include <QCheckBox>
#include <QPushButton>

namespace kalepo {
namespace {

using testing::TreeWindow;

// Absolute indexes 0 to 7; the branches start collapsed.
constexpr std::string_view kTitles = "Paul\nMartin\n\tSaint-Martin\n\tmartin\nPaula\nZo\xe9\n\t\xe9"
                                     "cole\n\tecole";

class Find : public TreeWindow {
protected:
    FindDialog* dialog() { return app.window().findDialog(); }
    void open() { app.action("Chercher1")->trigger(); }
    void setUp(const QString& text, bool wholeWord, bool matchCase) {
        open();
        dialog()->setFindText(text);
        dialog()->findChild<QCheckBox*>("wholeWord")->setChecked(wholeWord);
        dialog()->findChild<QCheckBox*>("matchCase")->setChecked(matchCase);
    }
    void findNext() {
        QTest::mouseClick(dialog()->findChild<QPushButton*>("findNext"), Qt::LeftButton);
        QApplication::processEvents();
    }
};

TEST_F(Find, DialogIsMadeWhenFirstAskedFor) {
    startWith("A");
    EXPECT_EQ(app.window().findChild<FindDialog*>(), nullptr);
    open();
    FindDialog* made = app.window().findChild<FindDialog*>();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isVisible());
    made->close();
    open();
    EXPECT_EQ(app.window().findChildren<FindDialog*>().size(), 1);
}

TEST_F(Find, DialogShowsItsFrenchWordingUncheckedAndBroughtToFront) {
    startWith("A");
    ASSERT_FALSE(dialog()->isVisible());
    open();
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_FALSE(dialog()->isModal());
    EXPECT_EQ(dialog()->windowTitle(), "Rechercher");
    auto* wholeWord = dialog()->findChild<QCheckBox*>("wholeWord");
    auto* matchCase = dialog()->findChild<QCheckBox*>("matchCase");
    EXPECT_EQ(wholeWord->text().remove('&'), "Mot entier");
    EXPECT_EQ(matchCase->text().remove('&'), "Respecter la casse");
    EXPECT_FALSE(wholeWord->isChecked());
    EXPECT_FALSE(matchCase->isChecked());
    EXPECT_EQ(dialog()->findChild<QPushButton*>("findNext")->text().remove('&'), "Suivant");
    EXPECT_EQ(dialog()->findChild<QPushButton*>("cancel")->text(), "Annuler");
    EXPECT_EQ(dialog()->findChild<QLineEdit*>("findText")->maxLength(), 255);
    EXPECT_EQ(dialog()->findText(), "");

    // Closed and opened again, it keeps what it held; opened twice, it stays one dialog.
    dialog()->setFindText("Paul");
    wholeWord->setChecked(true);
    QTest::mouseClick(dialog()->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    EXPECT_FALSE(dialog()->isVisible());
    open();
    open();
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_EQ(dialog()->findText(), "Paul");
    EXPECT_TRUE(wholeWord->isChecked());
    EXPECT_EQ(app.window().findChildren<FindDialog*>().size(), 1);
}

struct FindCase {
    std::string name;
    QString text;
    bool wholeWord;
    bool matchCase;
    // One title per press, code-page bytes; "" where the press finds nothing.
    std::vector<std::string> found;
};

void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.name;
}

class FindSteps : public Find, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindSteps, EachPressFindsTheNextMatch) {
    startWith(kTitles);
    setUp(GetParam().text, GetParam().wholeWord, GetParam().matchCase);
    std::string selected = "(none)";
    for (std::size_t press = 0; press < GetParam().found.size(); ++press) {
        findNext();
        const std::string& expected = GetParam().found[press];
        SCOPED_TRACE("press " + std::to_string(press + 1));
        if (expected.empty()) {
            // No match: no message, the selection and the fields stay, the next press starts
            // again from the first node.
            EXPECT_EQ(currentTitle(), selected);
            EXPECT_EQ(dialog()->Tag, 0);
            continue;
        }
        selected = expected;
        const QModelIndex index = app.indexOf(expected);
        EXPECT_EQ(currentTitle(), expected);
        EXPECT_EQ(text("itemname"), FromCodePage(expected));
        EXPECT_EQ(text("Edit1"), FromCodePage(expected));
        for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
            EXPECT_TRUE(tree()->isExpanded(parent));
        EXPECT_TRUE(tree()->hasFocus());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, FindSteps,
    ::testing::Values(
        FindCase{"PartOfTheTitle", "pau", false, false, {"Paul", "Paula", "", "Paul"}},
        FindCase{"WholeTitleOnly", "Paul", true, false, {"Paul", "", "Paul"}},
        FindCase{"WholeTitleFoldedCase", "PAUL", true, false, {"Paul", ""}},
        FindCase{"WholeTitleExactCase", "paul", true, true, {"", ""}},
        FindCase{"MatchCaseInsideTitles", "Martin", false, true, {"Martin", "Saint-Martin", ""}},
        FindCase{"FoldedCaseInsideTitles",
                 "martin",
                 false,
                 false,
                 {"Martin", "Saint-Martin", "martin", ""}},
        FindCase{"OnlyAToZFold", "Ecole", false, false, {"ecole", ""}},
        FindCase{"AccentedCapitalsDoNotFold", QString::fromUtf8("ÉCOLE"), false, false, {"", ""}},
        FindCase{"AccentsMatchExactly", QString::fromUtf8("zoé"), true, false, {"Zo\xe9", ""}},
        // After a match on the last node, one press only starts over.
        FindCase{"LastNodeThenStartOver", "ecole", true, true, {"ecole", "", "ecole"}}));

TEST_F(Find, ResumePositionMovesPastEachMatch) {
    startWith(kTitles);
    setUp("pau", false, false);
    findNext();
    EXPECT_EQ(dialog()->Tag, 1);
    findNext();
    EXPECT_EQ(dialog()->Tag, 5);
}

// Nodes deleted after a match: the first press finds itself past the end and only starts over.
TEST_F(Find, ResumePastTheLastNodeOnlyStartsOver) {
    startWith("A\nB\nC");
    setUp("C", true, true);
    findNext();
    ASSERT_EQ(dialog()->Tag, 3);
    app.boxes().expectQuestion("Effacer : C ?", Answer::Yes);
    app.action("Supprimer1")->trigger();
    app.clickNode("A");
    dialog()->setFindText("B");
    findNext();
    EXPECT_EQ(dialog()->Tag, 0);
    EXPECT_EQ(currentTitle(), "A");
    findNext();
    EXPECT_EQ(currentTitle(), "B");
}

TEST_F(Find, EmptyTreeAndEmptyTextDoNothing) {
    startWith("A");
    app.boxes().expectQuestion("Commencer un nouveau fichier ?", Answer::Yes);
    app.window().Nouveau1Click();
    setUp("A", false, false);
    findNext();
    EXPECT_EQ(dialog()->Tag, 0);

    dialog()->Tag = 3;
    dialog()->setFindText("");
    EXPECT_FALSE(dialog()->findChild<QPushButton*>("findNext")->isEnabled());
    app.window().FindDialog1Find();
    EXPECT_EQ(dialog()->Tag, 3); // not even the resume position moves
}

TEST_F(Find, InCreateModeTheFieldsKeepTheNewEntry) {
    startWith(kTitles);
    app.click("raz");
    app.type("itemname", "Neuf");
    app.type("Edit2", "0102");
    setUp("Paula", true, true);
    findNext();
    EXPECT_EQ(currentTitle(), "Paula");
    EXPECT_TRUE(tree()->hasFocus());
    EXPECT_EQ(text("itemname"), "Neuf");
    EXPECT_EQ(text("Edit2"), "0102");
}

TEST_F(Find, InEditModeTheTreeCannotTakeTheFocus) {
    startWith(kTitles);
    app.clickNode("Paul");
    app.type("Edit3", "9");
    setUp("Martin", true, true);
    app.boxes().expectError("Impossible de focaliser une fenêtre désactivée ou invisible.");
    findNext();
    EXPECT_EQ(dialog()->Tag, 2); // already past the match
    EXPECT_EQ(currentTitle(), "Paul");
    EXPECT_EQ(text("itemname"), "Paul");
    EXPECT_EQ(text("Edit3"), "9");
    EXPECT_TRUE(app.control("b_enr")->isVisible());
}

// A pair written elsewhere may hold a title of any length: the window finds, shows and keeps
// it whole while its title field holds 255 characters.
class LongTitle : public Find {
protected:
    static std::string Title() {
        std::string title;
        for (int i = 0; title.size() < 300000; ++i)
            title += "Zo\xe9 " + std::to_string(i) + " ";
        return title + "fin";
    }
    void SetUp() override { startWith("Paul\n" + Title() + "\nZo\xe9"); }
};

TEST_F(LongTitle, AFindStepFindsTextAtItsEndAndShowsItsStart) {
    setUp(FromCodePage(Title()).right(20).toLower(), false, false);
    findNext();
    EXPECT_EQ(currentTitle(), Title());
    EXPECT_EQ(dialog()->Tag, 2);
    EXPECT_EQ(text("itemname"), FromCodePage(Title()).left(255));
    // A long text close to the title's own start, but not in it, finds nothing.
    setUp(QString(255, QLatin1Char('a')), false, true);
    dialog()->Tag = 0;
    findNext();
    EXPECT_EQ(dialog()->Tag, 0);
}

TEST_F(LongTitle, StaysWholeThroughAnEditOfItsFieldsAndAnUntypedRename) {
    app.clickNode(Title());
    EXPECT_EQ(text("itemname").size(), 255);
    app.type("Edit3", "01");
    app.click("b_enr");
    EXPECT_EQ(app.window().model().tree().NodeAtIndex(1)->title(), Title());
    EXPECT_EQ(app.window().model().tree().NodeAtIndex(1)->record().TelFax.text(), "01");
    // The tree's own editor opened on it and confirmed without typing changes nothing.
    tree()->setFocus();
    QTest::keyClick(tree(), Qt::Key_F2);
    auto* editor = tree()->findChild<QLineEdit*>("titleEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text().size(), 255);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(app.window().model().tree().NodeAtIndex(1)->title(), Title());
    // "Editer le titre" confirmed as its box shows it (the first 255 characters) too.
    app.boxes().expectInput("Taper le titre", FromCodePage(Title()).left(255));
    app.action("Editerletitre1")->trigger();
    EXPECT_EQ(app.window().model().tree().NodeAtIndex(1)->title(), Title());
    // A title typed in its place is taken.
    app.boxes().expectInput("Taper le titre", QStringLiteral("Zoé"));
    app.action("Editerletitre1")->trigger();
    EXPECT_EQ(app.window().model().tree().NodeAtIndex(1)->title(), "Zo\xe9");
}

} // namespace
} // namespace kalepo

namespace kalepo {
namespace {

// Each hit leaves the focus in the tree: the next step comes from the keyboard there too.
class FindKeysCase : public Find, public ::testing::WithParamInterface<Qt::Key> {};

TEST_P(FindKeysCase, RepeatsSuivantFromTheTree) {
    startWith(kTitles);
    setUp("pau", false, false);
    findNext();
    ASSERT_EQ(currentTitle(), "Paul");
    ASSERT_TRUE(tree()->hasFocus());
    QTest::keyClick(tree(), GetParam());
    EXPECT_EQ(currentTitle(), "Paula");
    EXPECT_TRUE(tree()->hasFocus());
    QTest::keyClick(tree(), GetParam()); // past the last match: starts over, as "Suivant" does
    EXPECT_EQ(currentTitle(), "Paula");
    EXPECT_EQ(dialog()->Tag, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, FindKeysCase,
                         ::testing::Values(Qt::Key_F3, Qt::Key_Return, Qt::Key_Enter),
                         [](const auto& info) {
                             return info.param == Qt::Key_F3       ? "F3"
                                    : info.param == Qt::Key_Return ? "Return"
                                                                   : "Enter";
                         });

TEST_F(Find, F3InTheDialogIsSuivant) {
    startWith(kTitles);
    setUp("pau", false, false);
    QTest::keyClick(dialog()->findChild<QLineEdit*>("findText"), Qt::Key_F3);
    EXPECT_EQ(currentTitle(), "Paul");
}

// Once the dialog is closed, Enter in the tree is the tree's again; F3 still repeats.
TEST_F(Find, AfterTheDialogClosesOnlyF3Repeats) {
    startWith(kTitles);
    setUp("pau", false, false);
    findNext();
    dialog()->close();
    tree()->setFocus();
    QTest::keyClick(tree(), Qt::Key_Return);
    EXPECT_EQ(currentTitle(), "Paul");
    QTest::keyClick(tree(), Qt::Key_F3);
    EXPECT_EQ(currentTitle(), "Paula");
}

// Keys typed into the tree's in-place editor are the editor's: Return ends the rename and F3
// does nothing of find's, while the dialog is open and holds a text.
TEST_P(FindKeysCase, InTheTitleEditorBelongToTheEditor) {
    startWith(kTitles);
    setUp("pau", false, false);
    findNext();
    ASSERT_EQ(currentTitle(), "Paul");
    const int resumeAt = dialog()->Tag;
    QTest::keyClick(tree(), Qt::Key_F2);
    auto* editor = tree()->findChild<QLineEdit*>("titleEditor");
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Pierre");
    QTest::keyClick(editor, GetParam());
    if (GetParam() == Qt::Key_F3)
        QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(app.window().model().tree().NodeAtIndex(0)->title(), "Pierre");
    EXPECT_EQ(currentTitle(), "Pierre");
    EXPECT_EQ(dialog()->Tag, resumeAt);
}

// Before any search the keys do nothing of find's.
TEST_F(Find, WithoutASearchTextTheKeysFindNothing) {
    startWith(kTitles);
    tree()->setFocus();
    tree()->setCurrentIndex(app.indexOf("Paul"));
    QTest::keyClick(tree(), Qt::Key_F3);
    EXPECT_EQ(currentTitle(), "Paul");
    EXPECT_EQ(dialog()->Tag, 0);
}

} // namespace
} // namespace kalepo
