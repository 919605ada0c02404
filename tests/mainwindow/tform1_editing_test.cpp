// The editing modes through the real window: the table of modes and events, and the behaviours
// around it (what is shown, what reaches the records, what the fields accept).

#include "directory/entry_fields.h"
#include "started_window.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <QTreeView>

#include <functional>

namespace kalepo {
namespace {

using testing::StartedWindow;
using testing::TempFolder;
using testing::WriteFileBytes;

// A named directory A (A1), B whose records carry "fax " + title in TelFax.
class Editing : public ::testing::Test {
protected:
    // SetUp builds the outline A, A1 under A, then B, gives each entry a record, saves it, names
    // the saved file as the last one in the settings and starts the window on it. It then expands
    // the whole tree so that A1 can be clicked like A and B.
    void SetUp() override {
        path = folder.file("amis.kxt");
        DirectoryTree tree = ParseOutline("A\n\tA1\nB");
        // The bound 3 matches the three entries of the outline above, taken in index order;
        // changing the outline means changing this count.
        for (long long i = 0; i < 3; ++i) {
            DirectoryNode* node = tree.NodeAtIndex(i);
            auto record = std::make_unique<EntryRecord>();
            record->TelFax.assign("fax " + node->title());
            // The address is stored with "\r\n", while the memo shows a single "\n".
            // ClickingANodeShowsItsEntry expects "rue A1\nville" for this stored "rue
            // A1\r\nville".
            record->Adresse.assign("rue " + node->title() + "\r\nville");
            tree.SetRecord(node, std::move(record));
        }
        SaveDirectory(tree, path);
        // The window opens the file listed as 1= under [Last File] when it starts, so every test
        // begins with this directory loaded.
        app.writeIni("[Last File]\r\n1=" + path + "\r\n");
        app.start();
        app.control<QTreeView>("treev")->expandAll();
    }
    // Reads the record through the window's model rather than the fields on screen, so it shows
    // only what an Enregistrer or an add has stored. It returns by value, so each call sees the
    // record as it is at that moment.
    EntryRecord recordOf(const std::string& title) {
        return app.window().model().nodeOf(app.indexOf(title))->record();
    }
    QString text(const QString& name) { return app.control<QLineEdit>(name)->text(); }
    QString memo(const QString& name) { return app.control<QPlainTextEdit>(name)->toPlainText(); }

    // Members are built in declaration order and destroyed in reverse. The folder must come before
    // app, which is constructed from it, and it outlives the window.
    TempFolder folder;
    StartedWindow app{folder};
    std::string path;
};

// These are the four facets of the editing mode that EventLeadsToMode checks. titleEditable covers
// the title field and the window flag, addOn covers both add buttons, editShown covers the
// Enregistrer and Annuler buttons, and treeEnabled covers the tree.
struct ModeState {
    bool titleEditable;
    bool addOn;
    bool editShown;
    bool treeEnabled;
};

// One row of the mode table: from puts a fresh window into the starting mode, event is applied
// once, and then the window must show the mode to and the title text title.
struct Transition {
    std::string name;
    std::function<void(StartedWindow&)> from;
    std::function<void(StartedWindow&)> event;
    ModeState to;
    QString title; // what the title field then shows
};

// Named in test output by its case name rather than its bytes.
void PrintTo(const Transition& c, std::ostream* os) {
    *os << c.name;
}

// Each case gets its own fixture, so it starts from the freshly loaded three-entry directory.
class ModeTable : public Editing, public ::testing::WithParamInterface<Transition> {};

// The steps run in a fixed order: from, then event, then every check against the same expected
// mode.
TEST_P(ModeTable, EventLeadsToMode) {
    GetParam().from(app);
    GetParam().event(app);
    const ModeState to = GetParam().to;
    EXPECT_EQ(!app.control<QLineEdit>("itemname")->isReadOnly(), to.titleEditable);
    EXPECT_EQ(app.window().titleEditable(), to.titleEditable);
    EXPECT_EQ(app.control("BitBtn1")->isEnabled(), to.addOn);
    EXPECT_EQ(app.control("BitBtn2")->isEnabled(), to.addOn);
    EXPECT_EQ(app.control("b_enr")->isVisible(), to.editShown);
    EXPECT_EQ(app.control("b_ann")->isVisible(), to.editShown);
    EXPECT_EQ(app.control("treev")->isEnabled(), to.treeEnabled);
    EXPECT_EQ(app.control<QLineEdit>("itemname")->text(), GetParam().title);
}

// In browse mode the title is read-only, both add buttons are off, Enregistrer and Annuler are
// hidden, and the tree is usable.
const ModeState kBrowse{false, false, false, true};
// Edit mode differs from browse only in that the save and cancel buttons are shown and the tree is
// disabled. Changing entries is therefore impossible until the edit is saved or dropped.
const ModeState kEdit{false, false, true, false};
// Create mode with the add buttons off: raz was clicked with no entry shown and no title typed
// yet.
const ModeState kCreateOff{true, false, false, true};
// Create mode with the add buttons on. A typed title turns them on (CreateOffTypeTitle), and so
// does a raz clicked while an entry was shown, even with an empty title (BrowseNouveauWithTitle).
const ModeState kCreateOn{true, true, false, true};

// Starts with no entry shown, so the fields are empty.
void Nothing(StartedWindow&) {}
void ShowA(StartedWindow& app) {
    app.clickNode("A");
}
// Typing into the fax field of a shown entry enters edit mode. With no entry shown, the same
// typing leaves the window in browse mode (BrowseTypeWithoutTitle).
void EditA(StartedWindow& app) {
    app.clickNode("A");
    app.type("Edit3", "9");
}
void CreateOff(StartedWindow& app) {
    app.click("raz");
}
// A is shown before raz, so the add buttons come on even though the title stays empty.
void CreateOnEmpty(StartedWindow& app) {
    app.clickNode("A");
    app.click("raz");
}
void CreateOnTitled(StartedWindow& app) {
    app.click("raz");
    app.type("itemname", "Neuf");
}
void ClickB(StartedWindow& app) {
    app.clickNode("B");
}
void TypeFax(StartedWindow& app) {
    app.type("Edit3", "7");
}
void TypeTitle(StartedWindow& app) {
    app.type("itemname", "X");
}
void Raz(StartedWindow& app) {
    app.click("raz");
}
// The expected answer is queued before the click because the question box comes up inside the
// click's handling.
void RazAnswering(StartedWindow& app, Answer answer) {
    app.boxes().expectQuestion("Abandonner les modifications en cours ??", answer);
    app.click("raz");
}
void RazOui(StartedWindow& app) {
    RazAnswering(app, Answer::Yes);
}
void RazNon(StartedWindow& app) {
    RazAnswering(app, Answer::No);
}
// "&Charger" on the named directory: saved silently, then the open dialog, cancelled.
void Charger(StartedWindow& app) {
    // An open dialog answered with no file stands for the user cancelling it.
    app.boxes().expectOpen(std::nullopt);
    app.action("Charger1")->trigger();
}
void ChargerOui(StartedWindow& app) {
    // Expectations are queued in the order the boxes appear: the abandon question first, then the
    // open dialog.
    app.boxes().expectQuestion("Abandonner les modifications en cours ??", Answer::Yes);
    Charger(app);
}
void NouveauNon(StartedWindow& app) {
    app.boxes().expectQuestion("Commencer un nouveau fichier ?", Answer::No);
    app.action("Nouveau1")->trigger();
}
void Enregistrer(StartedWindow& app) {
    app.click("b_enr");
}
void Annuler(StartedWindow& app) {
    app.click("b_ann");
}
// Return in the fax field ends the edit like Enregistrer (EditEnter), and Escape ends it like
// Annuler (EditEscape).
void EnterInFax(StartedWindow& app) {
    QTest::keyClick(app.control("Edit3"), Qt::Key_Return);
}
void EscapeInFax(StartedWindow& app) {
    QTest::keyClick(app.control("Edit3"), Qt::Key_Escape);
}
void AddSibling(StartedWindow& app) {
    app.click("BitBtn1");
}
void AddSiblingUntitled(StartedWindow& app) {
    // A sibling with no title is refused with this error, and the window stays in create mode with
    // the add buttons on.
    app.boxes().expectNotice(MessageKind::Error, "Pas de nom pour l'item");
    app.click("BitBtn1");
}
void AddChild(StartedWindow& app) {
    app.click("BitBtn2");
}

// The last argument names each case by its name field. Google Test needs these names to be unique
// and made only of letters, digits and underscores. A shown entry is kept as a template in create
// mode: CreateOffClickNode shows B's title, while CreateOnClickNode keeps the typed "Neuf".
INSTANTIATE_TEST_SUITE_P(
    States, ModeTable,
    ::testing::Values(Transition{"BrowseClick", ShowA, ClickB, kBrowse, "B"},
                      Transition{"BrowseTypeWithTitle", ShowA, TypeFax, kEdit, "A"},
                      Transition{"BrowseTypeWithoutTitle", Nothing, TypeFax, kBrowse, ""},
                      Transition{"BrowseNouveauWithTitle", ShowA, Raz, kCreateOn, ""},
                      Transition{"BrowseNouveauWithoutTitle", Nothing, Raz, kCreateOff, ""},
                      Transition{"BrowseCharger", ShowA, Charger, kBrowse, ""},
                      Transition{"BrowseFichierNouveau", ShowA, NouveauNon, kBrowse, ""},
                      Transition{"EditEnregistrer", EditA, Enregistrer, kBrowse, "A"},
                      Transition{"EditEnter", EditA, EnterInFax, kBrowse, "A"},
                      Transition{"EditAnnuler", EditA, Annuler, kBrowse, "A"},
                      Transition{"EditEscape", EditA, EscapeInFax, kBrowse, "A"},
                      Transition{"EditTypeMore", EditA, TypeFax, kEdit, "A"},
                      Transition{"EditNouveauOui", EditA, RazOui, kCreateOn, ""},
                      Transition{"EditNouveauNon", EditA, RazNon, kEdit, "A"},
                      Transition{"EditChargerOui", EditA, ChargerOui, kBrowse, ""},
                      Transition{"CreateOffTypeTitle", CreateOff, TypeTitle, kCreateOn, "X"},
                      Transition{"CreateOffClickNode", CreateOff, ClickB, kCreateOn, "B"},
                      Transition{"CreateOffTypeField", CreateOff, TypeFax, kCreateOff, ""},
                      Transition{"CreateOffNouveau", CreateOff, Raz, kCreateOff, ""},
                      Transition{"CreateOffCharger", CreateOff, Charger, kCreateOff, ""},
                      Transition{"CreateOnAddSibling", CreateOnTitled, AddSibling, kBrowse, "Neuf"},
                      Transition{"CreateOnAddUntitled", CreateOnEmpty, AddSiblingUntitled,
                                 kCreateOn, ""},
                      Transition{"CreateOnAddChild", CreateOnTitled, AddChild, kBrowse, "Neuf"},
                      Transition{"CreateOnClickNode", CreateOnTitled, ClickB, kCreateOn, "Neuf"},
                      Transition{"CreateOnTypeField", CreateOnTitled, TypeFax, kCreateOn, "Neuf"},
                      Transition{"CreateOnNouveauTitled", CreateOnTitled, RazOui, kCreateOn, ""},
                      Transition{"CreateOnNouveauUntitled", CreateOnEmpty, RazOui, kCreateOff, ""},
                      Transition{"CreateOnNouveauNon", CreateOnTitled, RazNon, kCreateOn, "Neuf"}),
    [](const auto& info) { return info.param.name; });

// Notes were never set in SetUp, so Memo2 stays empty.
TEST_F(Editing, ClickingANodeShowsItsEntry) {
    app.clickNode("A1");
    EXPECT_EQ(text("itemname"), "A1");
    EXPECT_EQ(text("Edit3"), "fax A1");
    EXPECT_EQ(memo("Memo1"), "rue A1\nville");
    EXPECT_EQ(memo("Memo2"), "");
}

// Annuler puts back both the field and the record. Text typed into a field is appended, so "9"
// typed after "fax B" is saved as "fax B9", and the other entries are left alone.
TEST_F(Editing, EnregistrerKeepsTheTypedNumberAndAnnulerRestoresIt) {
    app.clickNode("B");
    app.type("Edit3", "9");
    app.click("b_ann");
    EXPECT_EQ(text("Edit3"), "fax B");
    EXPECT_EQ(recordOf("B").TelFax.text(), "fax B");

    app.type("Edit3", "9");
    app.type("Memo2", "note");
    app.click("b_enr");
    EXPECT_EQ(recordOf("B").TelFax.text(), "fax B9");
    EXPECT_EQ(recordOf("B").Notes.text(), "note");
    EXPECT_EQ(recordOf("A").TelFax.text(), "fax A");
}

TEST_F(Editing, TheShownEntryFollowsTheKeyboard) {
    app.clickNode("A");
    // With A expanded, Down moves from A to A1, and the shown entry follows the keyboard. The
    // number typed next therefore lands in A1's TelPrive, not in A's.
    QTest::keyClick(app.control("treev"), Qt::Key_Down);
    EXPECT_EQ(text("itemname"), "A1");
    app.type("Edit1", "12");
    app.click("b_enr");
    EXPECT_EQ(recordOf("A1").TelPrive.text(), "12");
    EXPECT_EQ(recordOf("A").TelPrive.text(), "");
}

TEST_F(Editing, AnAddedEntryBecomesTheSelectedAndShownOne) {
    app.clickNode("A1");
    app.click("raz");
    app.type("itemname", "Neuf");
    app.type("Edit2", "01");
    app.type("Memo1", "l1\nl2");
    app.click("BitBtn1");
    // BitBtn1 adds a sibling right after the shown A1, so the result is "A .A1 .Neuf B", with one
    // dot per level of depth, and the count in panel 1 rises to 4.
    EXPECT_EQ(app.shape(), "A .A1 .Neuf B");
    EXPECT_EQ(app.window().statusPanelText(1), "4 items");
    EXPECT_EQ(app.control<QTreeView>("treev")->currentIndex(), app.indexOf("Neuf"));
    // The next edit goes into the new entry.
    app.type("Edit2", "2");
    app.click("b_enr");
    EXPECT_EQ(recordOf("Neuf").TelPro.text(), "012");
    EXPECT_EQ(recordOf("Neuf").Adresse.text(), "l1\r\nl2");
    EXPECT_EQ(recordOf("A1").TelPro.text(), "");
}

TEST_F(Editing, AChildCarriesTheTypedMemos) {
    app.clickNode("B");
    app.click("raz");
    app.type("itemname", "Fils");
    app.type("Memo1", "adr");
    app.type("Memo2", "notes");
    // BitBtn2 adds the new entry as a child of the shown B.
    app.click("BitBtn2");
    EXPECT_EQ(app.shape(), "A .A1 B .Fils");
    EXPECT_EQ(recordOf("Fils").Adresse.text(), "adr");
    EXPECT_EQ(recordOf("Fils").Notes.text(), "notes");
}

TEST_F(Editing, ATemplateEntryIsCopiedToTheNewPlace) {
    // raz with nothing shown, then a click on A1, fills the fields from A1. Adding then copies A1,
    // title included, as its sibling.
    app.click("raz");
    app.clickNode("A1");
    EXPECT_EQ(text("Edit3"), "fax A1");
    app.click("BitBtn1"); // after the last sibling of A1
    EXPECT_EQ(app.shape(), "A .A1 .A1 B");
}

TEST_F(Editing, AChildWithAnEmptyTitleIsAdded) {
    app.clickNode("B");
    app.click("raz");
    EXPECT_TRUE(app.control("BitBtn2")->isEnabled());
    // Unlike a sibling, a child with an empty title is accepted, and it shows as a bare dot in the
    // shape.
    app.click("BitBtn2");
    EXPECT_EQ(app.shape(), "A .A1 B .");
}

TEST_F(Editing, DeletingTheShownEntryClearsTheFields) {
    app.clickNode("A1");
    // Deleting through the model, with no click, still empties the shown fields and leaves the
    // window out of edit mode.
    app.window().model().deleteEntry(app.window().model().nodeOf(app.indexOf("A1")));
    EXPECT_EQ(text("itemname"), "");
    EXPECT_EQ(text("Edit3"), "");
    EXPECT_EQ(memo("Memo1"), "");
    EXPECT_FALSE(app.control("b_enr")->isVisible());
}

TEST_F(Editing, FieldsRefuseWhatTheCodePageCannotHold) {
    app.clickNode("A");
    // "Ω" is dropped as a whole, so the field stays empty and no edit mode starts. In "Ωé" only
    // the "é" is kept, and a pasted text made only of refused characters leaves Memo1 as it was.
    app.type("Edit1", "Ω");
    EXPECT_EQ(text("Edit1"), "");
    EXPECT_FALSE(app.control("b_enr")->isVisible());
    app.type("Memo2", "Ωé");
    EXPECT_EQ(memo("Memo2"), "é");
    QApplication::clipboard()->setText("日本");
    app.control("Memo1")->setFocus();
    QTest::keySequence(app.control("Memo1"), QKeySequence::Paste);
    EXPECT_EQ(memo("Memo1"), "rue A\nville");
}

// A leading blank would read back from the outline file as a deeper level. It may stand in the
// field while the user types (deleting a first name passes through " Dupont"), never in a title.
TEST_F(Editing, TitlesKeepNoLeadingBlanksAndRefuseLineBreaks) {
    app.click("raz");
    app.type("itemname", "Jean Dupont");
    auto* title = app.control<QLineEdit>("itemname");
    // Deleting the first four characters of "Jean Dupont" leaves " Dupont" in the field, and
    // inserting "\nX" is refused as a whole.
    title->setCursorPosition(0);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(title, Qt::Key_Delete);
    EXPECT_EQ(text("itemname"), " Dupont");
    title->insert("\nX");
    EXPECT_EQ(text("itemname"), " Dupont");
    app.click("BitBtn1");
    // No entry was shown, so BitBtn1 adds at the end of the top level, and the stored title has
    // lost its leading blank.
    EXPECT_EQ(app.shape(), "A .A1 B Dupont");
}

TEST_F(Editing, MemosStopAt255StoredCharactersCountingLineBreaksAsTwo) {
    app.click("raz");
    app.type("itemname", "M");
    auto* memo1 = app.control<QPlainTextEdit>("Memo1");
    memo1->setFocus();
    // 250 x's plus a line break counted as two make 252, so of "abcdef" only "abc" fits, which
    // gives 255 stored characters.
    QTest::keyClicks(memo1, QString(250, 'x'));
    QTest::keyClick(memo1, Qt::Key_Return);
    QTest::keyClicks(memo1, "abcdef");
    EXPECT_EQ(memo1->toPlainText(), QString(250, 'x') + "\nabc");
    app.click("BitBtn1");
    EXPECT_EQ(recordOf("M").Adresse.text().size(), 255u);
}

TEST_F(Editing, EnterInAMemoStartsANewLineInEveryMode) {
    app.clickNode("A");
    auto* memo2 = app.control<QPlainTextEdit>("Memo2");
    memo2->setFocus();
    // A memo takes Return as a new line even in browse mode, and typing in it enters edit mode.
    QTest::keyClicks(memo2, "a");
    QTest::keyClick(memo2, Qt::Key_Return);
    QTest::keyClicks(memo2, "b");
    EXPECT_EQ(memo2->toPlainText(), "a\nb");
    EXPECT_TRUE(app.control("b_enr")->isVisible());
}

TEST_F(Editing, AddingAChildToAnEmptyTreeMakesATopLevelEntry) {
    // Answering yes to Nouveau empties the tree. A child added with no shown parent then goes to
    // the top level.
    app.boxes().expectQuestion("Commencer un nouveau fichier ?", Answer::Yes);
    app.action("Nouveau1")->trigger();
    app.click("raz");
    app.type("itemname", "Premier");
    app.click("BitBtn2");
    EXPECT_EQ(app.shape(), "Premier");
    EXPECT_EQ(app.window().statusPanelText(1), "1 items");
}

TEST_F(Editing, PopupItemsActOnlyWhileTheAddButtonsAreOn) {
    app.clickNode("B");
    // The popup item is forced on by hand, yet it still adds nothing while the window is not in
    // create mode. After raz and a title, the child goes under B, which is still shown.
    app.action("AjouterItem1")->setEnabled(true);
    app.action("AjouterItem1")->trigger();
    EXPECT_EQ(app.shape(), "A .A1 B");
    app.click("raz");
    app.type("itemname", "P");
    app.action("AjouterEnfant1")->trigger();
    EXPECT_EQ(app.shape(), "A .A1 B .P");
}

} // namespace
} // namespace kalepo
