// "Annuler" and "Rétablir" through the real window: each change of the tree taken back by
// Ctrl+Z and made again by Ctrl+Y, the menu items' texts and states, the automatic saves after an
// undo back to the pair on disk, and what forgets the steps.

#include "tree_window.h"

#include "outline/tda_tree_view.h"

#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>

#include <filesystem>
#include <functional>

#include <sys/stat.h>

namespace kalepo {
namespace {

using testing::ReadFileBytes;
using testing::TreeWindow;
using testing::WriteFileBytes;

// Drives the main window through its undo and redo menu items and checks the results. Each change
// is checked with Ctrl+Z and Ctrl+Y: the tree must come back byte for byte, and the selection,
// item count and menu texts must follow. Other tests cover the order of steps, the cap on kept
// steps, the items greyed while an entry is edited or created, and whether closing after an undo
// writes the pair on disk. Loading, Nouveau and a reload from disk must clear both lists.
// UndoWindow supplies the keys and checks, UndoEachChange runs a table of changes, and
// UndoAndSaves watches the files.
constexpr const char* kOutline = "A\n\tA1\n\t\tA11\n\tA2\nB\n\tB1\nC";

// Fixture shared by every test here: starts the window on an outline, sends the keys and compares
// the tree against snapshots taken before and after a change.
class UndoWindow : public TreeWindow {
protected:
    // Tests that press keys call this rather than startWith alone, so Ctrl+Z and Ctrl+Y reach the
    // window.
    void start(std::string_view outline = kOutline) {
        startWith(outline);
        activate();
    }
    // Shortcuts reach only the active window.
    void activate() {
        app.window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app.window()));
    }

    // Both items are looked up by object name on every call, so a test always reads their current
    // text and state.
    QAction* undoItem() { return app.action("Annuler1"); }
    QAction* redoItem() { return app.action("Retablir1"); }
    // Keys go to the tree view unless another widget is given, so Ctrl+Z here reaches the window's
    // undo and not a field's own undo.
    void press(const QKeySequence& keys, QWidget* to = nullptr) {
        QTest::keySequence(to ? to : tree(), keys);
    }
    void undo() { press(QKeySequence(Qt::CTRL | Qt::Key_Z)); }
    void redo() { press(QKeySequence(Qt::CTRL | Qt::Key_Y)); }

    // The whole tree: each node's level, title and all 758 bytes of its record.
    std::vector<std::string> snapshot() {
        // Each string starts with one dot per level, so a node moved to another depth differs even
        // when its title and record are the same; the raw record bytes after '|' catch a change to
        // any field.
        const DirectoryTree& shown = app.window().model().tree();
        std::vector<std::string> nodes;
        for (std::size_t i = 0; i < shown.EntryCount(); ++i) {
            const DirectoryNode* node = shown.NodeAtIndex(static_cast<long long>(i));
            const EntryRecord record = node->record();
            // The record is copied byte for byte from the struct, so two snapshots are equal only
            // if every field of every node is equal, in the same order.
            nodes.push_back(std::string(static_cast<std::size_t>(node->level()), '.') +
                            node->title() + '|' +
                            std::string(reinterpret_cast<const char*>(&record), sizeof record));
        }
        return nodes;
    }

    // The entry selected, in sight (every parent open) and on screen with its fields; "(none)":
    // nothing selected and the fields empty.
    void expectShown(const std::string& title) {
        // currentTitle() gives "(none)" when nothing is selected, which is why that word doubles
        // as the marker for an empty selection.
        EXPECT_EQ(currentTitle(), title);
        if (title == "(none)") {
            EXPECT_EQ(text("itemname"), "");
            EXPECT_EQ(text("Edit1"), "");
            return;
        }
        // The node is read back from the model through the view's current index, so the fields on
        // screen are checked against the node the view points at, not against the expected title.
        const QModelIndex current = tree()->currentIndex();
        const DirectoryNode* node = app.window().model().nodeOf(current);
        EXPECT_EQ(text("itemname"), FromCodePage(node->title()));
        EXPECT_EQ(text("Edit1"), FromCodePage(node->text(RecordField::TelPrive)));
        EXPECT_EQ(text("Edit3"), FromCodePage(node->text(RecordField::TelFax)));
        // Walks up from the selected row to the root, and each parent on the way must be expanded.
        for (QModelIndex parent = current.parent(); parent.isValid(); parent = parent.parent())
            EXPECT_TRUE(tree()->isExpanded(parent)) << "closed above " << title;
        // A hidden b_enr button means the window left edit mode after the undo or redo.
        EXPECT_FALSE(app.control("b_enr")->isVisible());
    }

    void expectItemCount() {
        // Panel 1 must give the live entry count, e.g. "7 items" for kOutline, so an undo must
        // refresh it as well as the tree.
        EXPECT_EQ(app.window().statusPanelText(1),
                  QString("%1 items").arg(app.window().model().tree().EntryCount()));
    }
};

// ---- Each change, taken back and made again --------------------------------------------------

class UndoEachChange;

// One row of the change table. shape is the tree after the change, in app.shape() form; label is
// what follows "Annuler : " and "Rétablir : ".
struct UndoCase {
    std::string name;
    std::function<void(UndoEachChange&)> change;
    std::string shape; // after the change
    QString label;
    std::string undone; // the entry shown after Ctrl+Z
    std::string redone; // and after Ctrl+Y
    // Set only by cases that need another starting tree, such as Sort, which starts out of order.
    const char* outline = kOutline;
    bool keepsSelection = false; // a sort or an import: the selection stays where it was
};

// Lets gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const UndoCase& c, std::ostream* os) {
    *os << c.name;
}

// The using declarations make inherited members public, so the table's lambdas can reach them.
// These are free functions that only get a reference to the fixture.
class UndoEachChange : public UndoWindow, public ::testing::WithParamInterface<UndoCase> {
public:
    using TreeWindow::app;
    using TreeWindow::choose;
    using TreeWindow::chooseOn;
    using TreeWindow::tree;

    // Helpers the table's changes use.
    void addAfter(const std::string& selected, const char* title, const char* button) {
        // Expands everything so clickNode finds nested rows such as A1. Then raz clears the
        // fields, and the button picks where the new entry goes: BitBtn1 adds a sibling, BitBtn2 a
        // child.
        tree()->expandAll();
        app.clickNode(selected);
        app.click("raz");
        app.type("itemname", title);
        app.type("Edit2", "01 23");
        app.type("Memo1", "1 rue\n75000 Paris");
        app.click(button);
    }
    void deleteNode(const std::string& title) {
        tree()->expandAll();
        app.clickNode(title);
        // The delete confirmation is queued before the action runs, because the action asks its
        // question while the trigger is still running.
        app.boxes().expectQuestion(QString("Effacer : %1 ?").arg(title.c_str()), Answer::Yes);
        app.action("Supprimer1")->trigger();
    }
    void renameInPlace(const std::string& title, const char* to) {
        app.clickNode(title);
        tree()->setFocus();
        // F2 opens the view's own title editor. Return commits it through the model, and
        // processEvents lets that commit land before the snapshot is taken.
        QTest::keyClick(tree(), Qt::Key_F2);
        auto* editor = tree()->findChild<QLineEdit*>("titleEditor");
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, to);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    void dropOn(const std::string& dragged, const std::string& target) {
        // edep1 is triggered first, as in the Arrow case, and the drop goes straight to
        // HandleDragDrop with no real drag.
        auto* view = app.control<TDATreeView>("treev");
        app.action("edep1")->trigger();
        tree()->expandAll();
        app.clickNode(dragged);
        const QRect rect = view->visualRect(app.indexOf(target));
        // The drop point is 4 px in from the target row's left edge, halfway down, so it lands on
        // the row itself and the dragged node becomes its child; e.g. A1 dropped on B1 gives "B
        // .B1 ..A1".
        view->HandleDragDrop(view, rect.topLeft() + QPoint(4, rect.height() / 2));
    }
    void importCards() {
        const std::string file = folder.file("cartes.vcf");
        // One card whose CATEGORIES is B. The expected shape files it as Bruno under B, after B1.
        WriteFileBytes(file, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bruno\r\nCATEGORIES:B\r\n"
                             "TEL;TYPE=CELL:06 11\r\nEND:VCARD\r\n");
        app.clickNode("B");
        app.boxes().expectOpen(QString::fromStdString(file));
        app.action("ImporterdescontactsvCard1")->trigger();
        // The report dialog is closed only if one was opened, so the test does not depend on
        // whether the import shows it.
        if (auto* report = app.window().findChild<QDialog*>("importReport"))
            report->close();
    }
};

TEST_P(UndoEachChange, CtrlZRestoresTheTreeExactlyAndCtrlYMakesTheChangeAgain) {
    const UndoCase& c = GetParam();
    // Snapshots are taken before and after the change, so the undo can be held to the exact
    // starting tree and the redo to the exact changed tree.
    start(c.outline);
    const std::vector<std::string> before = snapshot();
    c.change(*this);
    // Activated again because the change may have opened boxes or editors that took the focus from
    // the window.
    activate();
    const std::vector<std::string> after = snapshot();
    ASSERT_EQ(app.shape(), c.shape);
    // Guards against a change that did nothing, which would make the undo and redo checks pass
    // trivially.
    ASSERT_NE(after, before);
    EXPECT_EQ(undoItem()->text(), "Annuler : " + c.label);
    EXPECT_TRUE(undoItem()->isEnabled());
    EXPECT_EQ(redoItem()->text(), "Rétablir");
    EXPECT_FALSE(redoItem()->isEnabled());
    // ChangedInWindow follows the undo position: true after the change, false after the undo, and
    // true again after the redo.
    EXPECT_TRUE(app.window().ChangedInWindow());

    // Sort and import cases keep the selection, so the title shown before the undo is the one
    // expected after both the undo and the redo.
    const std::string selected = currentTitle();
    if (!c.keepsSelection)
        tree()->collapseAll(); // the entry shown must be brought into sight
    undo();
    // Compared with == inside EXPECT_TRUE, so a failure prints the readable shape and not the raw
    // record bytes.
    EXPECT_TRUE(snapshot() == before) << "now " << app.shape();
    expectShown(c.keepsSelection ? selected : c.undone);
    expectItemCount();
    // With nothing left to undo, the item drops its label and is greyed, and the label moves to
    // the redo item.
    EXPECT_EQ(undoItem()->text(), "Annuler");
    EXPECT_FALSE(undoItem()->isEnabled());
    EXPECT_EQ(redoItem()->text(), "Rétablir : " + c.label);
    EXPECT_TRUE(redoItem()->isEnabled());
    EXPECT_FALSE(app.window().ChangedInWindow()); // back to the pair as loaded

    if (!c.keepsSelection)
        tree()->collapseAll();
    redo();
    EXPECT_TRUE(snapshot() == after) << "now " << app.shape();
    expectShown(c.keepsSelection ? selected : c.redone);
    expectItemCount();
    EXPECT_EQ(undoItem()->text(), "Annuler : " + c.label);
    EXPECT_FALSE(redoItem()->isEnabled());
    EXPECT_TRUE(app.window().ChangedInWindow());
}

// Expected selections trace where each change leaves things. Deleting A11 shows A11 after the undo
// and its parent A1 after the redo. Deleting A shows A, then nothing, since no entry is selected
// once A's whole subtree is gone.
const UndoCase kChanges[] = {
    {"AddSibling", [](UndoEachChange& t) { t.addAfter("A1", "Neuf", "BitBtn1"); },
     "A .A1 ..A11 .A2 .Neuf B .B1 C", "ajouter « Neuf »", "A", "Neuf"},
    {"AddChild", [](UndoEachChange& t) { t.addAfter("B", "Fils", "BitBtn2"); },
     "A .A1 ..A11 .A2 B .B1 .Fils C", "ajouter « Fils »", "B", "Fils"},
    {"AddAtTheTopLevel", [](UndoEachChange& t) { t.addAfter("C", "D", "BitBtn1"); },
     "A .A1 ..A11 .A2 B .B1 C D", "ajouter « D »", "(none)", "D"},
    {"SaveFields",
     [](UndoEachChange& t) {
         // Saving fields is a change with no new shape, so the case relies on the record bytes in
         // the snapshot to differ.
         t.tree()->expandAll();
         t.app.clickNode("A11");
         t.app.type("Edit3", "99");
         t.app.type("Memo2", "note");
         t.app.click("b_enr");
     },
     "A .A1 ..A11 .A2 B .B1 C", "enregistrer « A11 »", "A11", "A11"},
    {"DeleteSubtree", [](UndoEachChange& t) { t.deleteNode("A"); }, "B .B1 C", "supprimer « A »",
     "A", "(none)"},
    {"DeleteDeepNode", [](UndoEachChange& t) { t.deleteNode("A11"); }, "A .A1 .A2 B .B1 C",
     "supprimer « A11 »", "A11", "A1"},
    {"RenameByBox",
     [](UndoEachChange& t) {
         t.app.clickNode("B");
         // The answer is queued before the menu item runs so the title box returns it at once.
         t.app.boxes().expectInput("Taper le titre", QString::fromUtf8("Bérénice"));
         t.chooseOn("B", "Editerletitre1");
     },
     "A .A1 ..A11 .A2 B\xe9r\xe9nice .B1 C", "renommer « B »", "B", "B\xe9r\xe9nice"},
    {"RenameInPlace", [](UndoEachChange& t) { t.renameInPlace("C", "Claire"); },
     "A .A1 ..A11 .A2 B .B1 Claire", "renommer « C »", "C", "Claire"},
    {"CutAndPaste",
     [](UndoEachChange& t) {
         // Cutting A takes its whole subtree; pasting with C selected puts it under C, so one step
         // moves four nodes.
         t.app.clickNode("A");
         t.choose("Couper1");
         t.app.clickNode("C");
         t.choose("Coller1");
     },
     "B .B1 C .A ..A1 ...A11 ..A2", "déplacer « A »", "A", "A"},
    {"Drag", [](UndoEachChange& t) { t.dropOn("A1", "B1"); }, "A .A2 B .B1 ..A1 ...A11 C",
     "déplacer « A1 »", "A1", "A1"},
    {"Arrow",
     [](UndoEachChange& t) {
         // edep1 is triggered before N11, which then moves the selected A2 to just after B1.
         t.app.action("edep1")->trigger();
         t.tree()->expandAll();
         t.app.clickNode("A2");
         t.chooseOn("B1", "N11");
     },
     "A .A1 ..A11 B .B1 .A2 C", "déplacer « A2 »", "A2", "A2"},
    {"Sort",
     [](UndoEachChange& t) {
         // Starts from "C B B2 B1 A" with B2 selected. Trier puts both levels in order ("A B .B1
         // .B2 C") and leaves B2 selected, which is why undone and redone stay empty.
         t.tree()->expandAll();
         t.app.clickNode("B2");
         t.app.action("Trier1")->trigger();
     },
     "A B .B1 .B2 C", "trier", "", "", "C\nB\n\tB2\n\tB1\nA", true},
    {"ImportContacts", [](UndoEachChange& t) { t.importCards(); }, "A .A1 ..A11 .A2 B .B1 .Bruno C",
     "importer des contacts", "", "", kOutline, true},
};

// The case name becomes the test name, so each row shows up alone in gtest output and filters.
INSTANTIATE_TEST_SUITE_P(Changes, UndoEachChange, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return info.param.name; });

// ---- The menu items --------------------------------------------------------------------------

TEST_F(UndoWindow, ItemsHeadTheTreeMenuGreyedWithTheirKeysAndHints) {
    // Fresh start, no steps yet: the first four entries of Arbre1 must be undo, redo, a separator
    // and then Trier1.
    start();
    const QList<QAction*> items = app.control<QMenu>("Arbre1")->actions();
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items[0], undoItem());
    EXPECT_EQ(items[1], redoItem());
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3], app.action("Trier1"));

    EXPECT_EQ(undoItem()->text(), "Annuler");
    EXPECT_EQ(redoItem()->text(), "Rétablir");
    EXPECT_FALSE(undoItem()->isEnabled());
    EXPECT_FALSE(redoItem()->isEnabled());
    // Redo has two shortcuts, Ctrl+Y and Ctrl+Shift+Z; CtrlShiftZAlsoRedoes checks the second one
    // through the keyboard.
    EXPECT_EQ(undoItem()->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+Z")});
    EXPECT_EQ(redoItem()->shortcuts(),
              (QList<QKeySequence>{QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}));

    // One step done and one undone: both items offered, their hints shown as the pointer
    // passes over them in the open menu.
    for (const char* title : {"C", "B"}) {
        // Deleting C then B and undoing once leaves exactly one step on each side, so both items
        // are enabled for the hint checks.
        app.clickNode(title);
        app.boxes().expectQuestion(QString("Effacer : %1 ?").arg(title), Answer::Yes);
        app.action("Supprimer1")->trigger();
    }
    undo();
    auto* menu = app.control<QMenu>("Arbre1");
    // Opens the menu the way the menu bar does, so the item geometry and hover status tips are
    // real.
    app.control<QMenuBar>("MainMenu1")->setActiveAction(menu->menuAction());
    ASSERT_TRUE(menu->isVisible());
    struct Hint {
        QAction* item;
        const char* text;
    };
    for (const Hint& hint : {Hint{undoItem(), "Annule la dernière modification de l'arbre"},
                             Hint{redoItem(), "Rétablit la modification annulée"}}) {
        EXPECT_TRUE(hint.item->isEnabled());
        EXPECT_EQ(hint.item->statusTip(), QString::fromUtf8(hint.text));
        // Hovering the item's centre must copy its status tip into status panel 0.
        QTest::mouseMove(menu, menu->actionGeometry(hint.item).center());
        EXPECT_EQ(app.window().statusPanelText(0), QString::fromUtf8(hint.text));
    }
    menu->close();
}

TEST_F(UndoWindow, CtrlShiftZAlsoRedoes) {
    // Deletes C, undoes it, then redoes with the second redo shortcut.
    start();
    app.clickNode("C");
    app.boxes().expectQuestion("Effacer : C ?", Answer::Yes);
    app.action("Supprimer1")->trigger();
    undo();
    EXPECT_EQ(app.shape(), "A .A1 ..A11 .A2 B .B1 C");
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EXPECT_EQ(app.shape(), "A .A1 ..A11 .A2 B .B1");
    // After the redo C is gone, leaving A, A1, A11, A2, B and B1: six entries.
    EXPECT_EQ(app.window().statusPanelText(1), "6 items");
}

// A title is named as the menu shows it: an ampersand is no key letter, a long title is cut.
TEST_F(UndoWindow, TheItemNamesTheEntryAsItIsWritten) {
    // A 60-character title is too long for the label. The test expects it cut to 39 characters
    // plus one ellipsis character.
    const std::string longTitle(60, 'x');
    start("Dupont & fils\n" + longTitle);
    app.clickNode("Dupont & fils");
    app.boxes().expectQuestion("Effacer : Dupont & fils ?", Answer::Yes);
    app.action("Supprimer1")->trigger();
    // The ampersand is doubled because a single & in a QAction text marks a shortcut letter and
    // would vanish from the menu.
    EXPECT_EQ(undoItem()->text(), "Annuler : supprimer « Dupont && fils »");
    app.clickNode(longTitle);
    app.boxes().expectQuestion(QString("Effacer : %1 ?").arg(longTitle.c_str()), Answer::Yes);
    app.action("Supprimer1")->trigger();
    EXPECT_EQ(undoItem()->text(),
              "Annuler : supprimer « " + QString(39, 'x') + QChar(0x2026) + " »");
}

// Several steps are taken back in the reverse order, each to the tree it was made on.
TEST_F(UndoWindow, StepsAreTakenBackLastFirst) {
    // A2 is loaded before A1, so only the final Trier1 has anything to reorder, and undoing it
    // must restore this exact order.
    start("A\n\tA2\n\tA1\n\t\tA11\nB\n\tB1\nC");
    const std::vector<std::string> loaded = snapshot();
    tree()->expandAll();
    app.clickNode("A1");
    choose("Couper1");
    app.clickNode("B");
    choose("Coller1");
    app.clickNode("A11");
    app.boxes().expectQuestion("Effacer : A11 ?", Answer::Yes);
    app.action("Supprimer1")->trigger();
    app.clickNode("A1");
    app.boxes().expectInput("Taper le titre", QString("Aa"));
    chooseOn("A1", "Editerletitre1");
    app.action("Trier1")->trigger();
    EXPECT_EQ(app.shape(), "A .A2 B .Aa .B1 C");
    // Four labels, newest first. Each is checked just before its own undo, which proves the order
    // in which the steps come back.
    for (const char* label : {"trier", "renommer « A1 »", "supprimer « A11 »", "déplacer « A1 »"}) {
        EXPECT_EQ(undoItem()->text(), QString("Annuler : ") + QString::fromUtf8(label));
        undo();
    }
    EXPECT_TRUE(snapshot() == loaded) << app.shape();
    // Redoing all four must rebuild the same shape, Aa sorted ahead of B1 under B.
    for (int i = 0; i < 4; ++i)
        redo();
    EXPECT_EQ(app.shape(), "A .A2 B .Aa .B1 C");
}

TEST_F(UndoWindow, ANewChangeDropsWhatWasUndone) {
    start();
    app.clickNode("C");
    app.boxes().expectQuestion("Effacer : C ?", Answer::Yes);
    app.action("Supprimer1")->trigger();
    undo();
    EXPECT_TRUE(redoItem()->isEnabled());
    // Right after the undo the tree is already in order, so Trier records no step and the pending
    // redo survives.
    app.action("Trier1")->trigger(); // already in order: no step, nothing dropped
    EXPECT_TRUE(redoItem()->isEnabled());
    app.clickNode("B");
    app.boxes().expectQuestion("Effacer : B ?", Answer::Yes);
    app.action("Supprimer1")->trigger();
    // A real new step, deleting B, clears the redo side: redo is greyed and loses its label.
    EXPECT_FALSE(redoItem()->isEnabled());
    EXPECT_EQ(redoItem()->text(), "Rétablir");
    EXPECT_EQ(undoItem()->text(), "Annuler : supprimer « B »");
}

TEST_F(UndoWindow, TheLastHundredStepsAreKept) {
    start("T");
    // Renames go straight to the model with setData, the way the in-place editor commits. This
    // keeps 105 steps fast without driving F2 each time.
    DirectoryModel& model = app.window().model();
    // Titles edited in place, as the tree's own editor hands them to the model.
    for (int i = 1; i <= 105; ++i)
        model.setData(app.indexOf(i == 1 ? "T" : "T" + std::to_string(i - 1)),
                      QString("T%1").arg(i));
    // Each pass renames the single node from the previous name to the next, so the tree ends as
    // T105.
    EXPECT_EQ(app.shape(), "T105");
    int undone = 0;
    while (undoItem()->isEnabled()) {
        undoItem()->trigger();
        ++undone;
    }
    // Only 100 of the 105 steps come back. The first five renames, T to T5, were dropped, so the
    // undos stop at T5 and never reach the loaded T.
    EXPECT_EQ(undone, 100);
    EXPECT_EQ(app.shape(), "T5");
    EXPECT_TRUE(app.window().ChangedInWindow()); // the pair as loaded is five steps further back
}

// ---- Editing modes ---------------------------------------------------------------------------

TEST_F(UndoWindow, GreyedWhileAnEntryIsEditedOrCreated) {
    // Deletes C first so there is a step that undo could take back before any editing begins.
    start();
    app.clickNode("C");
    app.boxes().expectQuestion("Effacer : C ?", Answer::Yes);
    app.action("Supprimer1")->trigger();
    app.clickNode("B");
    ASSERT_TRUE(undoItem()->isEnabled());

    // Typing into a field enters edit mode, shown by the b_enr button, and that greys the tree
    // undo.
    app.type("Edit3", "5"); // edit mode
    ASSERT_TRUE(app.control("b_enr")->isVisible());
    EXPECT_FALSE(undoItem()->isEnabled());
    // Ctrl+Z there is the field's own undo; the tree stays as it is.
    press(QKeySequence(Qt::CTRL | Qt::Key_Z), app.control("Edit3"));
    // Ctrl+Z sent to Edit3 clears the typed "5" through the field's own undo. The shape check
    // after it shows C was not restored.
    EXPECT_EQ(text("Edit3"), "");
    EXPECT_EQ(app.shape(), "A .A1 ..A11 .A2 B .B1");
    // b_ann leaves edit mode, which enables the tree undo again.
    app.click("b_ann");
    EXPECT_TRUE(undoItem()->isEnabled());

    app.click("raz"); // create mode
    EXPECT_FALSE(undoItem()->isEnabled());
    // In create mode the key goes to the tree but is ignored, so C stays deleted.
    press(QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(app.shape(), "A .A1 ..A11 .A2 B .B1");
    app.type("itemname", "Neuf");
    app.click("BitBtn1");
    // Adding Neuf makes it the newest step, so the item names it.
    EXPECT_TRUE(undoItem()->isEnabled());
    EXPECT_EQ(undoItem()->text(), "Annuler : ajouter « Neuf »");
}

// ---- The pair on disk ------------------------------------------------------------------------

// What tells a write of a file: its bytes, its date, and its inode (a save puts new files in
// place of the old ones).
struct FileState {
    // bytes catches a change in content, time a rewrite of the same bytes, and inode a save that
    // puts a new file in place of the old one.
    std::string bytes;
    std::filesystem::file_time_type time;
    ino_t inode = 0;
    bool operator==(const FileState&) const = default;
};

// The result of stat is not checked; a file that is missing or unreadable yields whatever st_ino
// the zeroed struct holds.
FileState StateOf(const std::string& file) {
    struct stat status {};
    ::stat(file.c_str(), &status);
    return {ReadFileBytes(file), std::filesystem::last_write_time(file), status.st_ino};
}

// Fixture for tests that check whether closing writes the amis pair. A test compares the two files
// against states taken earlier with rememberThePair.
class UndoAndSaves : public UndoWindow {
protected:
    // The pair written an hour back, so that any write shows in its dates, then the window
    // started on it.
    void startOnAgedPair() {
        namespace fs = std::filesystem;
        // The pair is written before the window exists, so the window loads it as its starting
        // tree.
        path = folder.file("amis.kxt");
        SaveDirectory(testing::MakeTree(kOutline), path);
        // Both dates go back one hour, so any write by the window moves at least one of them
        // forward.
        const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const std::string& file : {path, folder.file("amis.kxd")})
            fs::last_write_time(file, old);
        // The reference states are taken after the dates are set back and before the window
        // starts, so the window's own load counts as the baseline.
        rememberThePair();
        // The ini names this pair as the last file, so app.start() opens it without a file dialog.
        app.writeIni("[Last File]\r\n1=" + path + "\r\n");
        app.start();
        activate();
    }
    void rememberThePair() {
        outline = StateOf(path);
        records = StateOf(folder.file("amis.kxd"));
    }
    // Both files must match in bytes, date and inode; one rewrite of either is enough to fail.
    bool pairUntouched() {
        return StateOf(path) == outline && StateOf(folder.file("amis.kxd")) == records;
    }
    void closeWindow() {
        // The quit question is queued and answered Yes before closing, and close() must return
        // true, so the window really closes and its close-time save runs.
        app.boxes().expectQuestion("Quitter Kalepo ???", Answer::Yes);
        ASSERT_TRUE(app.window().close());
    }
    void deleteC() {
        app.clickNode("C");
        app.boxes().expectQuestion("Effacer : C ?", Answer::Yes);
        app.action("Supprimer1")->trigger();
    }

    // Filled by rememberThePair; until it runs they hold default values.
    FileState outline, records;
};

TEST_F(UndoAndSaves, UndoneBackToTheLoadedPairTheCloseWritesNothing) {
    // Two steps, deleting C and renaming A, are each undone. That brings the tree back to the pair
    // as loaded, so the close must find nothing to save.
    startOnAgedPair();
    deleteC();
    app.clickNode("A");
    app.boxes().expectInput("Taper le titre", QString("Alpha"));
    chooseOn("A", "Editerletitre1");
    undo();
    undo();
    EXPECT_FALSE(app.window().ChangedInWindow());
    closeWindow();
    EXPECT_TRUE(pairUntouched());
}

TEST_F(UndoAndSaves, OneMoreChangeAfterTheUndoIsWritten) {
    startOnAgedPair();
    deleteC();
    // After the undo the tree equals the loaded pair. Renaming B then makes a new step, so closing
    // must write the files.
    undo();
    app.clickNode("B");
    app.boxes().expectInput("Taper le titre", QString("Bis"));
    chooseOn("B", "Editerletitre1");
    closeWindow();
    EXPECT_FALSE(pairUntouched());
    // The written outline uses CRLF line ends and tab indents, and B has become Bis.
    EXPECT_EQ(ReadFileBytes(path), "A\r\n\tA1\r\n\t\tA11\r\n\tA2\r\nBis\r\n\tB1\r\nC\r\n");
}

// The point to come back to is the last save, wherever it stands among the steps.
TEST_F(UndoAndSaves, TheSavePointMovesWithASave) {
    // Deleting C and saving sets the save point after that step.
    start();
    deleteC();
    app.action("Sauver1")->trigger();
    EXPECT_FALSE(app.window().ChangedInWindow());
    // Undoing past the save point counts as changed, even though the tree now matches what was
    // first loaded.
    undo(); // C back: the tree is no longer the pair on disk
    EXPECT_TRUE(app.window().ChangedInWindow());
    // The disk now holds the saved tree without C, so the reference is taken here and not at
    // start.
    rememberThePair();
    redo();
    // The redo lands back on the save point, so the window is unchanged and the close must leave
    // the saved pair as it is.
    EXPECT_FALSE(app.window().ChangedInWindow());
    closeWindow();
    EXPECT_TRUE(pairUntouched());
}

// ---- What forgets the steps ------------------------------------------------------------------

class StepsForgotten;

// Each case replaces the shown tree in its own way; the test then checks that both undo lists were
// cleared.
struct ForgetCase {
    std::string name;
    std::function<void(StepsForgotten&)> replace;
};

// Prints the case by name in gtest messages.
void PrintTo(const ForgetCase& c, std::ostream* os) {
    *os << c.name;
}

// The using declarations make the inherited members public, so the lambdas in the case list can
// reach them.
class StepsForgotten : public UndoAndSaves, public ::testing::WithParamInterface<ForgetCase> {
public:
    using TreeWindow::app;
    using TreeWindow::folder;
    using TreeWindow::path;
    using UndoWindow::undo;
};

TEST_P(StepsForgotten, WhenAnotherTreeTakesThePlace) {
    start();
    deleteC();
    app.clickNode("B");
    app.boxes().expectQuestion("Effacer : B ?", Answer::Yes);
    app.action("Supprimer1")->trigger();
    // Deleting C and B and then undoing once leaves one step to undo, deleting C, and one to redo,
    // deleting B.
    undo(); // one to undo, one to redo
    ASSERT_TRUE(undoItem()->isEnabled());
    ASSERT_TRUE(redoItem()->isEnabled());
    GetParam().replace(*this);
    EXPECT_FALSE(undoItem()->isEnabled());
    EXPECT_FALSE(redoItem()->isEnabled());
    EXPECT_EQ(undoItem()->text(), "Annuler");
    EXPECT_EQ(redoItem()->text(), "Rétablir");
    // After the replacement a Ctrl+Z must leave the new tree untouched, which proves the old steps
    // are gone.
    const std::string shape = app.shape();
    undo();
    EXPECT_EQ(app.shape(), shape);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StepsForgotten,
    ::testing::Values(ForgetCase{"Load",
                                 [](StepsForgotten& t) {
                                     // Writes a second pair and answers the open dialog with it,
                                     // so Charger1Click loads it in place of the current tree.
                                     const std::string other = t.folder.file("autre.kxt");
                                     SaveDirectory(testing::MakeTree("X\nY"), other);
                                     t.app.boxes().expectOpen(QString::fromStdString(other));
                                     t.app.window().Charger1Click();
                                     EXPECT_EQ(t.app.shape(), "X Y");
                                 }},
                      ForgetCase{"Nouveau",
                                 [](StepsForgotten& t) {
                                     // Nouveau asks first; the Yes answer is queued so the window
                                     // goes on to an empty tree.
                                     t.app.boxes().expectQuestion("Commencer un nouveau fichier ?",
                                                                  Answer::Yes);
                                     t.app.window().Nouveau1Click();
                                     EXPECT_EQ(t.app.shape(), "");
                                 }},
                      // Undone back to the pair on disk, the window has nothing to lose: another
                      // program's save of the pair is loaded again.
                      ForgetCase{"ReloadFromDisk",
                                 [](StepsForgotten& t) {
                                     // This second undo takes back deleting C, so the window
                                     // matches the pair on disk again and can reload it with
                                     // nothing to lose.
                                     t.undo();
                                     ASSERT_FALSE(t.app.window().ChangedInWindow());
                                     // Another tree is written over the pair the window has open;
                                     // PairMayHaveChanged is expected to load it, shown by the new
                                     // shape.
                                     SaveDirectory(testing::MakeTree("Autre\nPair"), t.path);
                                     t.app.window().PairMayHaveChanged();
                                     EXPECT_EQ(t.app.shape(), "Autre Pair");
                                 }}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace kalepo
