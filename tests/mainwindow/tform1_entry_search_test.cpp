// "Rechercher dans les fiches…" through the real window: the menu item, Ctrl+F, the box that
// lists the hits as the user types, and the hit taken with Enter, the arrows or a double click.

#include "mainwindow/entry_hits_model.h"
#include "mainwindow/entry_search_dialog.h"
#include "tree_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace kalepo {
namespace {

using testing::TreeWindow;

class EntrySearchBox : public TreeWindow {
protected:
    // Amis (Notes "voisins")
    //   Dupont Jean       TelPro 06 12 34 56 78
    //   Élise             TelMobile +33 6 12 34 56 78
    // Travail (collapsed)
    //   École Jules Ferry Adresse 12 rue Haute / 75011 Paris, Mail 0612345678@sms.fr
    // Zoé                 TelPrive 01 45 00 00 00
    void SetUp() override {
        DirectoryTree tree;
        auto with = [](auto fill) {
            auto record = std::make_unique<EntryRecord>();
            fill(*record);
            return record;
        };
        DirectoryNode* friends = tree.AddChildEntry(
            nullptr, "Amis", with([](EntryRecord& r) { r.Notes.assign("voisins"); }));
        tree.AddChildEntry(friends, "Dupont Jean",
                           with([](EntryRecord& r) { r.TelPro.assign("06 12 34 56 78"); }));
        tree.AddChildEntry(friends, "\xC9lise",
                           with([](EntryRecord& r) { r.TelMobile.assign("+33 6 12 34 56 78"); }));
        DirectoryNode* work = tree.AddChildEntry(nullptr, "Travail", nullptr);
        tree.AddChildEntry(work,
                           "\xC9"
                           "cole Jules Ferry",
                           with([](EntryRecord& r) {
                               r.Adresse.assign("12 rue Haute\r\n75011 Paris");
                               r.Mail.assign("0612345678@sms.fr");
                           }));
        tree.AddChildEntry(nullptr, "Zo\xE9",
                           with([](EntryRecord& r) { r.TelPrive.assign("01 45 00 00 00"); }));
        path = folder.file("amis.kxt");
        SaveDirectory(tree, path);
        app.writeIni("[Last File]\r\n1=" + path + "\r\n" + extraSettings());
        app.start();
    }
    virtual std::string extraSettings() { return {}; }

    EntrySearchDialog* box() { return app.window().findChild<EntrySearchDialog*>(); }
    QTreeView* hits() { return box()->findChild<QTreeView*>("searchHits"); }
    QLineEdit* searchText() { return box()->findChild<QLineEdit*>("searchText"); }
    void open() { app.action("Rechercherdanslesfiches1")->trigger(); }

    // Types into the box and lets every slice of the search run.
    void typeAndWait(const QString& text) {
        app.type("searchText", text);
        waitForTheSearch();
    }
    void waitForTheSearch() {
        for (int turn = 0; turn < 1000 && !box()->searchFinished(); ++turn)
            QApplication::processEvents();
        ASSERT_TRUE(box()->searchFinished());
    }
    QString cell(int row, int column) {
        return hits()->model()->index(row, column).data().toString();
    }
    // A row as "path | field | value", the match in the value in [brackets].
    QString row(int r) {
        const QPoint match = hits()
                                 ->model()
                                 ->index(r, EntryHitsModel::ValueColumn)
                                 .data(EntryHitsModel::kMatchRole)
                                 .toPoint();
        QString value = cell(r, EntryHitsModel::ValueColumn);
        value.insert(match.x() + match.y(), u']').insert(match.x(), u'[');
        return cell(r, EntryHitsModel::PathColumn) + " | " + cell(r, EntryHitsModel::FieldColumn) +
               " | " + value;
    }
    QStringList rows() {
        QStringList all;
        for (int r = 0; r < hits()->model()->rowCount(); ++r)
            all << row(r);
        return all;
    }
    void key(Qt::Key key) {
        QTest::keyClick(searchText(), key);
        QApplication::processEvents();
    }

    // What a find hit shows: the node selected and revealed, its fields on screen, the tree
    // focused, the box gone.
    void expectShown(const std::string& title, const QString& field, const QString& value) {
        EXPECT_FALSE(box()->isVisible());
        EXPECT_EQ(currentTitle(), title);
        EXPECT_EQ(text("itemname"), FromCodePage(title));
        EXPECT_EQ(text(field), value);
        const QModelIndex index = app.indexOf(title);
        for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
            EXPECT_TRUE(tree()->isExpanded(parent));
        EXPECT_TRUE(tree()->hasFocus());
    }
};

TEST_F(EntrySearchBox, MenuItemSitsRightAfterChercherWithItsHintAndCtrlF) {
    QAction* item = app.action("Rechercherdanslesfiches1");
    EXPECT_EQ(item->text(), QString::fromUtf8("Rechercher dans les fiches…"));
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    auto* menu = app.control<QMenu>("Arbre1");
    const QList<QAction*> items = menu->actions();
    const auto chercher = items.indexOf(app.action("Chercher1"));
    ASSERT_GE(chercher, 0);
    ASSERT_LT(chercher + 1, items.size());
    EXPECT_EQ(items[chercher + 1], item);

    // Its hint reaches panel 0 when it is highlighted, as every item's does.
    auto* bar = app.control<QMenuBar>("MainMenu1");
    bar->setActiveAction(menu->menuAction());
    ASSERT_TRUE(menu->isVisible());
    QTest::mouseMove(menu, menu->actionGeometry(item).center());
    EXPECT_EQ(app.window().statusPanelText(0),
              QString::fromUtf8(
                  "Trouver les fiches dont le titre ou un champ contient un texte ou un numéro"));
    menu->close();
}

TEST_F(EntrySearchBox, CtrlFOpensTheBoxReadyForTyping) {
    EXPECT_EQ(box(), nullptr);
    app.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app.window()));
    QTest::keyClick(tree(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(box(), nullptr);
    EXPECT_TRUE(box()->isVisible());
    EXPECT_TRUE(box()->isModal());
    EXPECT_EQ(box()->windowTitle(), "Rechercher dans les fiches");
    EXPECT_EQ(searchText()->maxLength(), 255);
    EXPECT_EQ(box()->focusWidget(), searchText());
    EXPECT_EQ(hits()->model()->rowCount(), 0);
}

TEST_F(EntrySearchBox, TypingListsEveryEntryThatHoldsTheText) {
    open();
    typeAndWait("+33 6 12 34 56 78");
    EXPECT_EQ(rows(),
              QStringList({
                  "Amis > Dupont Jean | Tel pro | [06 12 34 56 78]",
                  QString::fromUtf8("Amis > Élise | Tel Mobile | [+33 6 12 34 56 78]"),
                  QString::fromUtf8("Travail > École Jules Ferry | Mail | [0612345678]@sms.fr"),
              }));
    EXPECT_EQ(box()->findChild<QLabel*>("searchCount")->text(), "3 fiches");

    // Each keystroke searches anew: the text now stands for no number.
    typeAndWait(" x");
    EXPECT_EQ(rows(), QStringList());
    EXPECT_EQ(box()->findChild<QLabel*>("searchCount")->text(), "Aucune fiche");

    searchText()->clear();
    typeAndWait("ECOLE");
    EXPECT_EQ(rows(), QStringList({QString::fromUtf8(
                          "Travail > École Jules Ferry | Titre | [École] Jules Ferry")}));
    searchText()->clear();
    typeAndWait("paris");
    // A line end of the address shows as a space.
    EXPECT_EQ(rows(), QStringList({QString::fromUtf8(
                          "Travail > École Jules Ferry | Adresse | 12 rue Haute  75011 [Paris]")}));
}

TEST_F(EntrySearchBox, EnterTakesTheFirstHitAndShowsItAsAFindHit) {
    open();
    typeAndWait("0612345678");
    ASSERT_EQ(hits()->model()->rowCount(), 3);
    key(Qt::Key_Return);
    expectShown("Dupont Jean", "Edit2", "06 12 34 56 78");
}

// Enter typed before a slice of the search has run still takes the first hit.
TEST_F(EntrySearchBox, EnterRightAfterTypingTakesTheFirstHit) {
    open();
    app.type("searchText", "ferry\n");
    expectShown("\xC9"
                "cole Jules Ferry",
                "Edit5", "0612345678@sms.fr");
}

TEST_F(EntrySearchBox, ArrowsChooseTheHitThatEnterTakes) {
    open();
    typeAndWait("0612345678");
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down); // past the last: stays there
    key(Qt::Key_Up);
    EXPECT_EQ(hits()->currentIndex().row(), 1);
    key(Qt::Key_Enter);
    expectShown("\xC9lise", "Edit4", "+33 6 12 34 56 78");
}

TEST_F(EntrySearchBox, DoubleClickTakesTheHitClicked) {
    open();
    typeAndWait("0612345678");
    const QRect third = hits()->visualRect(hits()->model()->index(2, 0));
    // What a double click delivers: a press and a release, then the second press as a double
    // click.
    QTest::mouseClick(hits()->viewport(), Qt::LeftButton, {}, third.center());
    QTest::mouseDClick(hits()->viewport(), Qt::LeftButton, {}, third.center());
    QApplication::processEvents();
    expectShown("\xC9"
                "cole Jules Ferry",
                "Edit5", "0612345678@sms.fr");
}

TEST_F(EntrySearchBox, NothingFoundEnterDoesNothing) {
    open();
    typeAndWait("Martin");
    const std::string before = currentTitle();
    key(Qt::Key_Return);
    EXPECT_TRUE(box()->isVisible());
    EXPECT_EQ(currentTitle(), before);
}

// In edit mode the tree is disabled: as a find hit, the hit ends with the error box and the
// entry being typed stays.
TEST_F(EntrySearchBox, InEditModeTheTreeCannotTakeTheFocus) {
    app.clickNode("Zo\xE9");
    app.type("Edit3", "9");
    open();
    typeAndWait("Dupont");
    app.boxes().expectError("Impossible de focaliser une fenêtre désactivée ou invisible.");
    key(Qt::Key_Return);
    EXPECT_EQ(currentTitle(), "Zo\xE9");
    EXPECT_EQ(text("Edit3"), "9");
}

// The tree replaced under the box (another program saved the pair, which the window loads
// again): the hits of the old tree go, and the search runs again on the new one.
TEST_F(EntrySearchBox, ATreeReplacedUnderTheBoxIsSearchedAfresh) {
    open();
    typeAndWait("dupont");
    ASSERT_EQ(hits()->model()->rowCount(), 1);
    app.window().model().replaceTree(testing::MakeTree("Dupont Paul\nX\n\tDupont Marie"));
    waitForTheSearch();
    EXPECT_EQ(rows(), QStringList({"Dupont Paul | Titre | [Dupont] Paul",
                                   "X > Dupont Marie | Titre | [Dupont] Marie"}));
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    expectShown("Dupont Marie", "Edit1", "Dupont Marie");
}

// The country is a setting: with Belgium's, "+33" is a foreign number and "+32 2" is "02".
class EntrySearchInBelgium : public EntrySearchBox {
protected:
    std::string extraSettings() override { return "[Recherche]\r\nPays=32\r\nPrefixe=0\r\n"; }
};

TEST_F(EntrySearchInBelgium, NumbersFollowTheCountryOfTheSettings) {
    open();
    typeAndWait("+33 6 12 34 56 78");
    EXPECT_EQ(rows(),
              QStringList({QString::fromUtf8("Amis > Élise | Tel Mobile | +[33 6 12 34 56 78]")}));
    searchText()->clear();
    typeAndWait("+32 1 45 00 00 00");
    EXPECT_EQ(rows(), QStringList({QString::fromUtf8("Zoé | Tel privé | [01 45 00 00 00]")}));
}

// A directory larger than one slice: the first hits are listed while the search goes on, and a
// keystroke meanwhile starts it over.
class LargeDirectory : public TreeWindow {};

TEST_F(LargeDirectory, FirstHitsShowWhileTheSearchGoesOn) {
    std::string outline;
    const std::size_t entries = EntrySearchDialog::kSliceEntries * 3;
    for (std::size_t i = 0; i < entries; ++i)
        outline += "Contact " + std::to_string(i) + "\n";
    startWith(outline);
    app.action("Rechercherdanslesfiches1")->trigger();
    auto* box = app.window().findChild<EntrySearchDialog*>();
    auto* hits = box->findChild<QTreeView*>("searchHits");
    app.type("searchText", "contact 1");
    for (int turn = 0; turn < 100 && hits->model()->rowCount() == 0; ++turn)
        QApplication::processEvents();
    ASSERT_GT(hits->model()->rowCount(), 0);
    EXPECT_FALSE(box->searchFinished());
    EXPECT_TRUE(box->findChild<QLabel*>("searchCount")
                    ->text()
                    .startsWith(QString::fromUtf8("Recherche en cours… ")));
    EXPECT_EQ(hits->currentIndex().row(), 0);

    app.type("searchText", "2345");
    EXPECT_EQ(hits->model()->rowCount(), 0); // a new text, a new search
    for (int turn = 0; turn < 1000 && !box->searchFinished(); ++turn)
        QApplication::processEvents();
    ASSERT_TRUE(box->searchFinished());
    // Contact 12345 alone holds "contact 12345" below 60 000.
    EXPECT_EQ(hits->model()->rowCount(), 1);
}

} // namespace
} // namespace kalepo
