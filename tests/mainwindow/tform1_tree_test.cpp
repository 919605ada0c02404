// The tree commands through the real window: delete, rename, the pop-up menu and the right
// click, sort, expand and collapse, move mode, cut and paste, and "<-".

#include "tree_window.h"

#include <QTreeView>

namespace kalepo {
namespace {

using testing::ReadFileBytes;
using testing::TreeWindow;

// Uses TreeWindow's helpers as they are; the class only groups the tree tests under one name.
class TreeCommands : public TreeWindow {};

// ---- "S&upprimer" ----------------------------------------------------------------------------

TEST_F(TreeCommands, DeleteOuiRemovesTheWholeSubtreeAndRecountsItems) {
    // One tab per level in the outline. Deleting A takes A1, A2 and A21 with it, so only B remains
    // and the count drops from 5 items to 1.
    startWith("A\n\tA1\n\tA2\n\t\tA21\nB");
    app.clickNode("A");
    app.boxes().expectQuestion("Effacer : A ?", Answer::Yes);
    app.action("Supprimer1")->trigger();
    EXPECT_EQ(app.shape(), "B");
    EXPECT_EQ(app.window().statusPanelText(1), "1 items");
    // The question box carries the caption "Confirmation".
    EXPECT_EQ(app.boxes().shown.at(0).caption, "Confirmation");
}

TEST_F(TreeCommands, DeleteNonChangesNothing) {
    startWith("A\n\tA1\nB");
    app.clickNode("A");
    app.boxes().expectQuestion("Effacer : A ?", Answer::No);
    app.action("Supprimer1")->trigger();
    EXPECT_EQ(app.shape(), "A .A1 B");
    // "Non" leaves all three items counted and A still shown in the title field.
    EXPECT_EQ(app.window().statusPanelText(1), "3 items");
    EXPECT_EQ(text("itemname"), "A");
}

TEST_F(TreeCommands, DeleteWithNothingSelectedAsksNothing) {
    startWith("A\nB");
    app.action("Supprimer1")->trigger(); // an unexpected box would fail the test
    EXPECT_EQ(app.shape(), "A B");
}

// The main menu works in edit mode too: the entry being edited can go, and edit mode goes with
// it, leaving nothing that "Enregistrer" or the close sequence could hold on to.
TEST_F(TreeCommands, DeletingTheEntryBeingEditedEndsEditMode) {
    startWith("A\n\tA1\nB");
    app.clickNode("A");
    // Typing into a field starts edit mode, which shows the b_enr button.
    app.type("Edit3", "9");
    ASSERT_TRUE(app.control("b_enr")->isVisible());
    app.boxes().expectQuestion("Effacer : A ?", Answer::Yes);
    app.action("Supprimer1")->trigger();

    EXPECT_EQ(app.shape(), "B");
    EXPECT_FALSE(app.control("b_enr")->isVisible());
    EXPECT_FALSE(app.control("b_ann")->isVisible());
    EXPECT_TRUE(tree()->isEnabled());
    for (const QString field : {"itemname", "Edit1", "Edit3"})
        EXPECT_EQ(text(field), "") << field.toStdString();
    // With the edited entry gone, no change is pending, so the close asks only "Quitter" and
    // writes the outline.
    EXPECT_FALSE(app.window().PendingChanges());
    app.boxes().expectQuestion("Quitter Kalepo ???", Answer::Yes);
    EXPECT_TRUE(app.window().close());
    // The saved outline holds B alone, ended by CR LF.
    EXPECT_EQ(ReadFileBytes(path), "B\r\n");
}

// ---- Renaming --------------------------------------------------------------------------------

struct RenameCase {
    // Printed by PrintTo in place of the whole case.
    std::string name;
    std::optional<QString> answer; // nothing: "Annuler"
    std::string title;             // the node's title afterwards
    bool refused = false;          // an error box says why
};

// googletest calls this to print a parameter in its messages, so only the case's name appears.
void PrintTo(const RenameCase& c, std::ostream* os) {
    *os << c.name;
}

// Parameterised over RenameCase, on the same window fixture as the other tree tests.
class RenameByBox : public TreeWindow, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameByBox, SetsTheTitleAndTheTitleField) {
    startWith("A\nDupont");
    app.clickNode("Dupont");
    app.boxes().expectInput("Taper le titre", GetParam().answer);
    // A refused title also expects the error notice, after the input box.
    if (GetParam().refused)
        app.boxes().expectNotice(MessageKind::Error,
                                 "Le titre contient un caractère impossible à enregistrer");
    chooseOn("A", "Editerletitre1"); // enabled by the right-clicked node, acts on the selected one

    // The input box is titled "Modifier le titre" and opens on the selected node's current title.
    EXPECT_EQ(app.boxes().shown.at(0).caption, "Modifier le titre");
    EXPECT_EQ(app.boxes().shown.at(0).defaultText, "Dupont");
    EXPECT_EQ(app.shape(), "A " + GetParam().title);
    // Titles are held in the code page's bytes, so the field shows them converted back: "Zo\xe9"
    // comes back as "Zoé".
    EXPECT_EQ(text("itemname"), FromCodePage(GetParam().title));
    EXPECT_FALSE(app.control("b_enr")->isVisible()); // a new title is no edit of the fields
}

// An empty answer keeps the old title, leading blanks and tabs are dropped, and "Łukasz" has a
// letter outside the code page, so it is refused and the title stays "Dupont".
INSTANTIATE_TEST_SUITE_P(
    Answers, RenameByBox,
    ::testing::Values(RenameCase{"NewTitle", QString("Durand"), "Durand"},
                      RenameCase{"Cancelled", std::nullopt, "Dupont"},
                      RenameCase{"SameTitle", QString("Dupont"), "Dupont"},
                      RenameCase{"EmptyAnswer", QString(""), "Dupont"},
                      RenameCase{"Accented", QString::fromUtf8("Zoé"), "Zo\xe9"},
                      // Kept in the form the outline file reads back as the same title.
                      RenameCase{"LeadingBlanks", QString("  \tDurand"), "Durand"},
                      RenameCase{"OutsideTheCodePage", QString::fromUtf8("Łukasz"), "Dupont",
                                 true}));

TEST_F(TreeCommands, RenameInCreateModeEnablesTheAddButtons) {
    startWith("A");
    app.clickNode("A");
    // raz switches to create mode, where the title field and the add button start out of step.
    app.click("raz");
    // Before the rename, the add button cannot be both enabled and backed by a non-empty title.
    ASSERT_FALSE(app.control("BitBtn1")->isEnabled() && !text("itemname").isEmpty());
    app.boxes().expectInput("Taper le titre", QString("Alice"));
    chooseOn("A", "Editerletitre1");
    EXPECT_EQ(app.shape(), "Alice");
    EXPECT_EQ(text("itemname"), "Alice");
    // After the rename, the title field holds the new title, which is enough to enable BitBtn1.
    EXPECT_TRUE(app.control("BitBtn1")->isEnabled());
}

// Tests of the tree view's own title editor rather than the input box.
class RenameInPlace : public TreeWindow {
protected:
    // Clicks the node, then opens the tree's own editor on it (F2).
    QLineEdit* openEditorOn(const std::string& title) {
        app.clickNode(title);
        // The tree needs the focus for F2 to reach it.
        tree()->setFocus();
        QTest::keyClick(tree(), Qt::Key_F2);
        // The editor is found by its object name. EXPECT is used because ASSERT cannot return a
        // value, and each test asserts on the pointer itself.
        auto* editor = tree()->findChild<QLineEdit*>("titleEditor");
        EXPECT_NE(editor, nullptr);
        return editor;
    }
    // Enter, and the view takes the text after the key, as a queued call.
    void confirm(QLineEdit* editor) {
        QTest::keyClick(editor, Qt::Key_Return);
        // Runs the queued call, so the tree holds the new title before the checks.
        QApplication::processEvents();
    }
};

TEST_F(RenameInPlace, ConfirmedTitleReachesTheTitleField) {
    startWith("A\nB");
    QLineEdit* editor = openEditorOn("B");
    ASSERT_NE(editor, nullptr);
    // Selecting all makes the typed text replace the old title.
    editor->selectAll();
    QTest::keyClicks(editor, "Bernard");
    EXPECT_EQ(editor->text(), "Bernard");
    confirm(editor);
    EXPECT_EQ(app.shape(), "A Bernard");
    EXPECT_EQ(text("itemname"), "Bernard");
}

TEST_F(RenameInPlace, EscapeLeavesEverything) {
    startWith("A\nB");
    QLineEdit* editor = openEditorOn("B");
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Bernard");
    // Escape closes the editor without committing, so both the node and the field keep "B".
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(app.shape(), "A B");
    EXPECT_EQ(text("itemname"), "B");
}

TEST_F(RenameInPlace, EmptyTitleIsAccepted) {
    startWith("A\nB");
    QLineEdit* editor = openEditorOn("B");
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    confirm(editor);
    // Index 1 is B's node, the second in order. Its title is stored empty.
    EXPECT_EQ(app.window().model().tree().NodeAtIndex(1)->title(), "");
    EXPECT_EQ(text("itemname"), "");
}

// Deleting a first word passes through a leading blank, which goes when the title is taken.
TEST_F(RenameInPlace, DeletingTheFirstWordKeepsTheRest) {
    startWith("A\nJean Dupont");
    QLineEdit* editor = openEditorOn("Jean Dupont");
    ASSERT_NE(editor, nullptr);
    editor->setCursorPosition(0);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(editor, Qt::Key_Delete);
    // The editor still shows the blank; it goes only when the title is taken.
    EXPECT_EQ(editor->text(), " Dupont");
    confirm(editor);
    EXPECT_EQ(app.shape(), "A Dupont");
    EXPECT_EQ(text("itemname"), "Dupont");
}

// The editor takes what the title field takes: a leading blank, which would read back from the
// outline file as a deeper level, goes; characters the code page has no room for are refused.
TEST_F(RenameInPlace, EditorRefusesWhatTheOutlineCannotHold) {
    startWith("A\nB");
    QLineEdit* editor = openEditorOn("B");
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, " ");
    // The whole insert is refused, x included, because Ł has no room in the code page.
    editor->insert(QString::fromUtf8("Łx"));
    // "Bé" fits the code page and is kept. The title ends as "Bé" with no leading blank.
    editor->insert(QString::fromUtf8("Bé"));
    confirm(editor);
    EXPECT_EQ(app.shape(), "A B\xe9");
    EXPECT_EQ(text("itemname"), QString::fromUtf8("Bé"));
}

// ---- The right click and the pop-up menu -----------------------------------------------------

TEST_F(TreeCommands, RightClickLeavesTheSelectionAndTheFields) {
    startWith("A\nB");
    app.clickNode("A");
    rightClickNode("B");
    // The right click opens PopupMenu1 but moves neither the selection, the current node nor the
    // fields. Only popupTarget records B.
    EXPECT_TRUE(app.window().PopupMenu1->isVisible());
    EXPECT_EQ(currentTitle(), "A");
    EXPECT_EQ(tree()->selectionModel()->selectedIndexes(), QModelIndexList{app.indexOf("A")});
    EXPECT_EQ(text("itemname"), "A");
    EXPECT_EQ(text("Edit1"), "A");
    EXPECT_EQ(app.window().popupTarget(), QModelIndex(app.indexOf("B")));

    // A command chosen from the menu acts on the node selected before the right click.
    app.boxes().expectQuestion("Effacer : A ?", Answer::No);
    choose("Supprimer1");
}

TEST_F(TreeCommands, PopUpAddItemsAddBesideTheSelectedNode) {
    startWith("A\n\tA1\nB");
    tree()->expandAll();
    app.clickNode("A1");
    app.click("raz");
    app.type("itemname", "Neuf");
    // With A1 selected and "Neuf" typed in create mode, the command over B adds Neuf after A1
    // under A, not beside B.
    chooseOn("B", "AjouterItem1");
    EXPECT_EQ(app.shape(), "A .A1 .Neuf B");
}

TEST_F(TreeCommands, RenameIsOfferedOnlyOverANode) {
    startWith("A\nB");
    rightClickNode("B"); // nothing selected: the right-clicked node decides
    EXPECT_TRUE(app.action("Editerletitre1")->isEnabled());
    app.window().PopupMenu1->close();
    // Over empty space there is no node to rename, so the command is disabled.
    rightClickEmptySpace();
    EXPECT_FALSE(app.action("Editerletitre1")->isEnabled());
    app.window().PopupMenu1->close();
    // A right click on empty space leaves no current node behind.
    EXPECT_FALSE(tree()->currentIndex().isValid());
}

// ---- "&Trier" --------------------------------------------------------------------------------

TEST_F(TreeCommands, SortOrdersEveryLevelAsWords) {
    // Case counts only between equal words, so "alain" precedes "Bernard" and "dupont" precedes
    // "Dupont". "Sainte" precedes "Saint-Martin", so the hyphen is not compared as a plain
    // character. "Zoé" sorts last, and children are sorted too.
    startWith("Zo\xe9\n\tDurand\n\tDupont\n\tdupont\nalain\n\tSaint-Martin\n\tSainte\nBernard");
    app.action("Trier1")->trigger();
    EXPECT_EQ(app.shape(), "alain .Sainte .Saint-Martin Bernard Zo\xe9 .dupont .Dupont .Durand");
    EXPECT_EQ(app.window().statusPanelText(1), "8 items");
}

TEST_F(TreeCommands, EqualTitlesKeepTheirOrderAndRecordsStayWithTheirNodes) {
    startWith("B\nA\nB");
    DirectoryTree& stored = app.window().model().tree();
    EntryRecord first{}, second{};
    first.TelPro.assign("first");
    second.TelPro.assign("second");
    // Records are set straight into the stored tree on the two B nodes, the first and the third.
    stored.SetRecord(stored.NodeAtIndex(0), first);
    stored.SetRecord(stored.NodeAtIndex(2), second);
    app.action("Trier1")->trigger();
    // The sort is stable: the first B still carries "first" and sits at index 1, ahead of the
    // second B.
    EXPECT_EQ(app.shape(), "A B B");
    EXPECT_EQ(stored.NodeAtIndex(1)->record().TelPro.text(), "first");
    EXPECT_EQ(stored.NodeAtIndex(2)->record().TelPro.text(), "second");
}

TEST_F(TreeCommands, SortKeepsTheFieldsTheModeAndTheSelection) {
    startWith("C\nB\n\tB2\n\tB1\nA");
    tree()->expandAll();
    app.clickNode("B2");
    // Edit mode starts on B2 with Edit3 set to 7. The sort must keep the mode, the typed value and
    // the open branch.
    app.type("Edit3", "7");
    app.action("Trier1")->trigger();
    EXPECT_EQ(app.shape(), "A B .B1 .B2 C");
    EXPECT_EQ(currentTitle(), "B2");
    EXPECT_EQ(text("itemname"), "B2");
    EXPECT_EQ(text("Edit3"), "7");
    EXPECT_TRUE(app.control("b_enr")->isVisible());
    EXPECT_TRUE(tree()->isExpanded(app.indexOf("B")));
    app.click("b_enr");
    // Saving after the sort writes Edit3 into B2's TelFax, so the edit still belongs to the node
    // it began on.
    EXPECT_EQ(app.window().model().nodeOf(app.indexOf("B2"))->record().TelFax.text(), "7");
}

TEST_F(TreeCommands, SortKeepsACutMark) {
    startWith("C\nB\nA");
    app.clickNode("C");
    // The cut mark follows node C through the sort, so pasting on A puts C under A.
    chooseOn("C", "Couper1");
    app.action("Trier1")->trigger();
    app.clickNode("A");
    chooseOn("A", "Coller1");
    EXPECT_EQ(app.shape(), "A .C B");
}

// ---- "&Dérouler", "&Refermer" ----------------------------------------------------------------

TEST_F(TreeCommands, ExpandAndCollapseTheWholeTree) {
    startWith("A\n\tA1\n\t\tA11\nB\n\tB1\nC");
    app.action("Droulerlarborescence1")->trigger();
    for (const char* parent : {"A", "A1", "B"})
        EXPECT_TRUE(tree()->isExpanded(app.indexOf(parent))) << parent;
    app.action("Refermerlarborescence1")->trigger();
    for (const char* parent : {"A", "A1", "B"})
        EXPECT_FALSE(tree()->isExpanded(app.indexOf(parent))) << parent;
}

// ---- Move mode -------------------------------------------------------------------------------

TEST_F(TreeCommands, MoveModeSwitchesDraggingAndTheArrowTogether) {
    startWith("A");
    auto* view = app.control<TDATreeView>("treev");
    // Move mode starts off. Each trigger of edep1 flips its check mark, the view's dragging and
    // whether N11 is enabled, all together.
    EXPECT_FALSE(app.action("edep1")->isChecked());
    EXPECT_FALSE(view->dragDropEnabled());
    EXPECT_FALSE(app.action("N11")->isEnabled());
    app.action("edep1")->trigger();
    EXPECT_TRUE(app.action("edep1")->isChecked());
    EXPECT_TRUE(view->dragDropEnabled());
    EXPECT_TRUE(app.action("N11")->isEnabled());
    app.action("edep1")->trigger();
    EXPECT_FALSE(app.action("edep1")->isChecked());
    EXPECT_FALSE(view->dragDropEnabled());
    EXPECT_FALSE(app.action("N11")->isEnabled());
}

// A drag moves the shown entry by copying it and deleting the original: the fields empty, and
// no row may stay highlighted that the commands would not act on.
TEST_F(TreeCommands, DraggingTheShownEntryLeavesNothingSelected) {
    startWith("A\n\tA1\nB\nC");
    auto* view = app.control<TDATreeView>("treev");
    app.action("edep1")->trigger();
    app.clickNode("A");
    ASSERT_EQ(text("itemname"), "A");
    const QRect target = view->visualRect(app.indexOf("C"));
    // The drop point is 4 pixels in and halfway down C's row. HandleDragDrop is called directly
    // with the view as its own source, and A moves under C with its child.
    view->HandleDragDrop(view, target.topLeft() + QPoint(4, target.height() / 2));
    EXPECT_EQ(app.shape(), "B C .A ..A1");
    EXPECT_EQ(text("itemname"), "");
    EXPECT_TRUE(view->selectionModel()->selectedIndexes().isEmpty());
    // currentTitle reports "(none)" when there is no current node.
    EXPECT_EQ(currentTitle(), "(none)");
    // With nothing selected, "S&upprimer" asks nothing and deletes nothing.
    app.action("Supprimer1")->trigger();
    EXPECT_EQ(app.shape(), "B C .A ..A1");
}

// ---- "Couper", "Coller" ----------------------------------------------------------------------

TEST_F(TreeCommands, CutAndPasteMovesTheSubtreeWithItsRecords) {
    startWith("A\n\tA1\n\tA2\nB\nC");
    app.clickNode("A");
    chooseOn("A", "Couper1");
    // Couper only marks the node; nothing moves until Coller.
    EXPECT_TRUE(app.window().PastePending);
    EXPECT_EQ(app.shape(), "A .A1 .A2 B C"); // nothing moves yet
    app.clickNode("B");
    // The paste goes under the selected B, not under C, the right-clicked node.
    chooseOn("C", "Coller1");
    EXPECT_FALSE(app.window().PastePending);
    EXPECT_EQ(app.shape(), "B .A ..A1 ..A2 C");
    EXPECT_EQ(app.window().statusPanelText(1), "5 items");

    // What lands on disk is the moved tree, each record still with its title.
    app.window().Sauver1Click();
    const std::string expected = folder.file("expected.kxt");
    // SaveDirectory writes the expected pair from the moved tree, and both files must match it
    // byte for byte.
    SaveDirectory(testing::MakeTree("B\n\tA\n\t\tA1\n\t\tA2\nC"), expected);
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(expected));
    EXPECT_EQ(ReadFileBytes(folder.file("amis.kxd")), ReadFileBytes(folder.file("expected.kxd")));
}

TEST_F(TreeCommands, PasteWithNothingSelectedGoesToTheEndOfTheTopLevel) {
    startWith("A\n\tA1\nB");
    tree()->expandAll();
    app.clickNode("A1");
    chooseOn("A1", "Couper1");
    tree()->selectionModel()->clearCurrentIndex();
    // Clearing both the current index and the selection leaves nothing selected, so A1 goes last
    // at the top level.
    tree()->clearSelection();
    choose("Coller1");
    EXPECT_EQ(app.shape(), "A B A1");
}

TEST_F(TreeCommands, PasteWithoutCutOrTwiceDoesNothing) {
    startWith("A\nB");
    app.clickNode("B");
    // Coller without a mark does nothing.
    choose("Coller1");
    EXPECT_EQ(app.shape(), "A B");
    app.clickNode("A");
    choose("Couper1");
    app.clickNode("B");
    choose("Coller1");
    // The first paste uses up the mark, so the second one does nothing.
    choose("Coller1");
    EXPECT_EQ(app.shape(), "B .A");
}

// A paste into the marked subtree itself is refused; the mark, and so the paste, wait for
// another target.
TEST_F(TreeCommands, PasteIntoTheMarkedSubtreeWaitsForAnotherTarget) {
    startWith("A\n\tA1\nB");
    tree()->expandAll();
    app.clickNode("A");
    choose("Couper1");
    app.clickNode("A1");
    // A1 lies inside A's subtree, so the paste is refused and PastePending stays set.
    choose("Coller1");
    EXPECT_EQ(app.shape(), "A .A1 B");
    EXPECT_TRUE(app.window().PastePending);
    app.clickNode("B");
    choose("Coller1");
    EXPECT_EQ(app.shape(), "B .A ..A1");
    EXPECT_FALSE(app.window().PastePending);
}

// A second "Couper" only moves the mark: the first subtree stays where it is.
TEST_F(TreeCommands, SecondCutDropsTheFirstMarkWithoutLosingIt) {
    startWith("A\n\tA1\nB\nC");
    app.clickNode("A");
    choose("Couper1");
    app.clickNode("B");
    choose("Couper1");
    app.clickNode("C");
    choose("Coller1");
    // The second cut moves the mark to B: B goes under C and A stays in place.
    EXPECT_EQ(app.shape(), "A .A1 C .B");
}

// Each case removes the marked node A1 in its own way.
struct GoneCase {
    std::string name;
    // Gets the window and the directory's path; only the load case uses the path.
    std::function<void(testing::StartedWindow&, const std::string& path)> removal;
};

void PrintTo(const GoneCase& c, std::ostream* os) {
    *os << c.name;
}

class PendingNodeGone : public TreeWindow, public ::testing::WithParamInterface<GoneCase> {};

// Once the marked node has left the tree, "Coller" has nothing to move.
TEST_P(PendingNodeGone, PasteThenDoesNothing) {
    startWith("A\n\tA1\nB");
    tree()->expandAll();
    app.clickNode("A1");
    choose("Couper1");
    GetParam().removal(app, path);
    // The shape after the removal is what the paste must leave unchanged.
    const std::string before = app.shape();
    // After the removal B may be gone, as with a new directory, so it is clicked only if it is
    // still there.
    if (app.shape().find('B') != std::string::npos)
        app.clickNode("B");
    choose("Coller1");
    EXPECT_EQ(app.shape(), before);
    EXPECT_FALSE(app.window().PastePending);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PendingNodeGone,
    ::testing::Values(GoneCase{"DeletedItself",
                               [](testing::StartedWindow& app, const std::string&) {
                                   app.boxes().expectQuestion("Effacer : A1 ?", Answer::Yes);
                                   app.action("Supprimer1")->trigger();
                               }},
                      GoneCase{"DeletedWithItsParent",
                               [](testing::StartedWindow& app, const std::string&) {
                                   app.clickNode("A");
                                   app.boxes().expectQuestion("Effacer : A ?", Answer::Yes);
                                   app.action("Supprimer1")->trigger();
                               }},
                      GoneCase{"NewDirectory",
                               [](testing::StartedWindow& app, const std::string&) {
                                   app.boxes().expectQuestion("Commencer un nouveau fichier ?",
                                                              Answer::Yes);
                                   // Called directly once the "Oui" answer to the question is set.
                                   app.window().Nouveau1Click();
                               }},
                      GoneCase{"LoadedDirectory",
                               [](testing::StartedWindow& app, const std::string& path) {
                                   // The file dialog answers with the same path, so the directory
                                   // is loaded again and the marked node leaves the tree.
                                   app.boxes().expectOpen(QString::fromStdString(path));
                                   app.window().Charger1Click();
                               }}));

// ---- "<-" ------------------------------------------------------------------------------------

class Arrow : public TreeWindow {
protected:
    // Every Arrow test starts in move mode, the only mode in which N11 is enabled.
    void SetUp() override {
        startWith("A\n\tA1\n\tA2\n\t\tA21\nB\n\tB1");
        app.action("edep1")->trigger();
    }
};

TEST_F(Arrow, OntoASiblingGoesToTheEndOfTheSiblings) {
    tree()->expandAll();
    app.clickNode("A1");
    // Onto the sibling A2, the selected A1 goes last among A's children. Its record, whose
    // TelPrive holds "A1", moves with it.
    chooseOn("A2", "N11");
    EXPECT_EQ(app.shape(), "A .A2 ..A21 .A1 B .B1");
    EXPECT_EQ(currentTitle(), "A1");
    EXPECT_EQ(text("itemname"), "A1");
    EXPECT_EQ(app.window().model().nodeOf(app.indexOf("A1"))->record().TelPrive.text(), "A1");
    // A move changes no count: 6 items before and after.
    EXPECT_EQ(app.window().statusPanelText(1), "6 items");
}

TEST_F(Arrow, OntoACousinMovesTheSubtreeAndExpandsItsNewParent) {
    tree()->expandAll();
    app.clickNode("A2");
    rightClickNode("B1");
    // B is collapsed between the right click and the command, to show that the move opens it
    // again.
    tree()->collapse(app.indexOf("B"));
    choose("N11");
    EXPECT_EQ(app.shape(), "A .A1 B .B1 .A2 ..A21");
    EXPECT_EQ(currentTitle(), "A2");
    EXPECT_EQ(text("itemname"), "A2");
    EXPECT_TRUE(tree()->isExpanded(app.indexOf("B")));
    // A2 lands as B's last child, its subtree shown closed.
    EXPECT_FALSE(tree()->isExpanded(app.indexOf("A2"))); // it shows collapsed
    // A21's record came along with A2.
    EXPECT_EQ(app.window().model().nodeOf(app.indexOf("A21"))->record().TelPrive.text(), "A21");
}

TEST_F(Arrow, OntoItselfStaysAndExpandsItsParent) {
    tree()->expandAll();
    app.clickNode("A1");
    rightClickNode("A1");
    // A is collapsed first, so the move onto itself visibly opens A again.
    tree()->collapse(app.indexOf("A"));
    choose("N11");
    EXPECT_EQ(app.shape(), "A .A1 .A2 ..A21 B .B1");
    EXPECT_TRUE(tree()->isExpanded(app.indexOf("A")));
}

TEST_F(Arrow, OntoItsOwnDescendantChangesNothing) {
    tree()->expandAll();
    app.clickNode("A");
    // Moving A into its own subtree is refused, and A stays selected.
    chooseOn("A21", "N11");
    EXPECT_EQ(app.shape(), "A .A1 .A2 ..A21 B .B1");
    EXPECT_EQ(currentTitle(), "A");
}

TEST_F(Arrow, OntoEmptySpaceGoesToTheEndOfTheTopLevel) {
    app.clickNode("A");
    rightClickEmptySpace();
    choose("N11");
    // With no node under the right click, A and its subtree go last at the top level, after B.
    EXPECT_EQ(app.shape(), "B .B1 A .A1 .A2 ..A21");
}

TEST_F(Arrow, APendingNodeStaysPending) {
    tree()->expandAll();
    app.clickNode("A1");
    choose("Couper1");
    // The arrow moves A1 while it is marked, and the mark follows it, so the later paste puts A1
    // under A21.
    chooseOn("B1", "N11");
    EXPECT_EQ(app.shape(), "A .A2 ..A21 B .B1 .A1");
    app.clickNode("A21");
    choose("Coller1");
    EXPECT_EQ(app.shape(), "A .A2 ..A21 ...A1 B .B1");
}

TEST_F(Arrow, OffOutsideMoveMode) {
    // A second trigger switches move mode off again, which disables N11.
    app.action("edep1")->trigger();
    app.clickNode("A");
    chooseOn("B", "N11"); // disabled: choosing it does nothing
    EXPECT_EQ(app.shape(), "A .A1 .A2 ..A21 B .B1");
}

} // namespace
} // namespace kalepo
