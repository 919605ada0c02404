// The main menu and the tree's pop-up menu: their items, in order, with captions, hints and
// states at start.

#include "window_fixture.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTreeView>

namespace {

// The names of a menu's items in order; "-" for a separator.
QStringList ItemNames(const QMenu* menu) {
    // Separators become "-". An item that opens a submenu is named by the submenu object's name,
    // so a submenu such as Imprimer2 shows up under its parent with the same name its own case
    // uses in kMenus.
    QStringList names;
    for (const QAction* item : menu->actions()) {
        if (item->isSeparator())
            names << "-";
        else if (item->menu())
            names << item->menu()->objectName();
        else
            names << item->objectName();
    }
    return names;
}

// One expected menu: its object name, its title with any & mnemonic, and its item names as
// ItemNames gives them.
struct MenuCase {
    const char* menu;
    const char* title;
    const char* items; // names separated by blanks
};

// Lets GoogleTest print a case as just its menu name in failure messages.
void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.menu;
}

class MenuAtStart : public WindowTestWithParam<MenuCase> {};

TEST_P(MenuAtStart, HoldsItsItemsInOrder) {
    const MenuCase& c = GetParam();
    // The ASSERT stops the case before a missing menu is dereferenced.
    auto* menu = control<QMenu>(c.menu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QString::fromUtf8(c.title));
    // Splitting on single blanks turns "Imprimer1 Imprimertout1" into two names, so the expected
    // list needs exactly one blank between names and none at either end.
    EXPECT_EQ(ItemNames(menu), QString(c.items).split(' '));
    // The menu must not show its items' tooltips.
    EXPECT_FALSE(menu->toolTipsVisible());
}

// Imprimer2 and Arbre2 are each listed as an item of Fichier1 and Arbre1, and again as menus of
// their own; the pop-up menu has an empty title.
const MenuCase kMenus[] = {
    {"Fichier1", "&Fichier",
     "Charger1 Sauver1 Sauversous1 - Nouveau1 - Imprimer2 ExportPressePapier1 "
     "ImporterdescontactsvCard1 ExporterenvCard1 - Synchroniser1 Comptedesynchronisation1 - "
     "Motdepasse1 - Quitter1"},
    {"Imprimer2", "Imprimer", "Imprimer1 Imprimertout1"},
    {"Arbre1", "A&rbre",
     "Annuler1 Retablir1 - Trier1 - Supprimer1 - Arbre2 - Chercher1 Rechercherdanslesfiches1 - "
     "edep1"},
    {"Arbre2", "Arbre", "Droulerlarborescence1 Refermerlarborescence1"},
    {"Com1", "&Modem", "COM11 COM21 COM31 COM41 Numroteur1 - Raccrocher1"},
    {"N4", "&?", "Aidr1 - Infos1"},
    {"PopupMenu1", "", "AjouterItem1 AjouterEnfant1 - Editerletitre1 - Couper1 Coller1 - N11"},
};

// Each case is named after its menu, so test names read
// Window/MenuAtStart.HoldsItsItemsInOrder/Fichier1.
INSTANTIATE_TEST_SUITE_P(Window, MenuAtStart, ::testing::ValuesIn(kMenus),
                         [](const auto& info) { return std::string(info.param.menu); });

// The expected start state of one item looked up by object name: caption with mnemonic, status-bar
// hint (empty when none), whether it is enabled and whether it can be checked.
struct ItemCase {
    const char* name;
    const char* caption;
    const char* hint;
    bool enabled;
    bool checkable;
};

void PrintTo(const ItemCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuItemAtStart : public WindowTestWithParam<ItemCase> {};

TEST_P(MenuItemAtStart, HasItsCaptionHintAndState) {
    const ItemCase& c = GetParam();
    QAction* item = action(c.name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(item->statusTip(), QString::fromUtf8(c.hint));
    EXPECT_EQ(item->isEnabled(), c.enabled);
    EXPECT_EQ(item->isCheckable(), c.checkable);
    // No item starts checked, not even the dialling ways or edep1, which are checkable.
    EXPECT_FALSE(item->isChecked());
}

// clang-format off
const ItemCase kItems[] = {
    {"Charger1", "&Charger", "Charger un fichier Kalepo", true, false},
    {"Sauver1", "&Sauver", "Enregistrer les données", false, false},
    {"Sauversous1", "Sau&ver sous", "", true, false},
    {"Nouveau1", "&Nouveau", "Créer un nouveau fichier Kalepo", true, false},
    {"Imprimer1", "Sélection", "", true, false},
    {"Imprimertout1", "Tout", "", true, false},
    {"ExportPressePapier1", "&Export Presse Papier", "", true, false},
    {"ImporterdescontactsvCard1", "Importer des contacts (vCard)…",
     "Ajouter les fiches d'un fichier vCard au répertoire", true, false},
    {"ExporterenvCard1", "Exporter en vCard…", "Enregistrer le répertoire comme fichier vCard",
     true, false},
    {"Synchroniser1", "Synchroniser",
     "Synchroniser le répertoire avec son carnet d'adresses (CardDAV)", true, false},
    {"Comptedesynchronisation1", "Compte de synchronisation…",
     "Choisir le carnet d'adresses (CardDAV) avec lequel synchroniser le répertoire", true, false},
    {"Motdepasse1", "&Mot de passe", "Protéger les données par mot de passe", true, false},
    {"Quitter1", "&Quitter", "", true, false},
    {"Trier1", "&Trier", "Trier l'arbre", true, false},
    {"Supprimer1", "S&upprimer", "Supprimer l'item sélectionné", true, false},
    {"Droulerlarborescence1", "&Dérouler", "Dérouler l'arborescence", true, false},
    {"Refermerlarborescence1", "&Refermer", "Refermer l'arborescence", true, false},
    {"Chercher1", "&Chercher", "", true, false},
    {"Rechercherdanslesfiches1", "Rechercher dans les fiches…",
     "Trouver les fiches dont le titre ou un champ contient un texte ou un numéro", true, false},
    {"edep1", "Déplacer", "Autoriser le déplacement des élements", true, true},
    {"COM11", "COM1", "", true, true},
    {"COM21", "COM2", "", true, true},
    {"COM31", "COM3", "", true, true},
    {"COM41", "COM4", "", true, true},
    {"Numroteur1", "&Numéroteur", "Utiliser le numéroteur de windows", true, true},
    {"Raccrocher1", "R&accrocher", "Couper la communication", true, false},
    {"Aidr1", "A&ide", "", true, false},
    {"Infos1", "I&nfos", "", true, false},
    {"AjouterItem1", "Ajouter élément", "", false, false},
    {"AjouterEnfant1", "Ajouter Sous-élément", "", false, false},
    {"Editerletitre1", "Editer le titre", "", true, false},
    {"Couper1", "Couper", "", true, false},
    {"Coller1", "Coller", "", true, false},
    {"N11", "<-", "", false, false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Window, MenuItemAtStart, ::testing::ValuesIn(kItems),
                         [](const auto& info) { return std::string(info.param.name); });

using Menus = WindowTest;

// Reads the bar's top-level actions, whose text is each menu's title, mnemonic included.
TEST_F(Menus, BarHoldsTheFourMenus) {
    QStringList titles;
    for (const QAction* menu : control<QMenuBar>("MainMenu1")->actions())
        titles << menu->text();
    EXPECT_EQ(titles, QStringList({"&Fichier", "A&rbre", "&Modem", "&?"}));
}

// Triggers each way once, from unchecked, and after every trigger exactly that one must be
// checked; e.g. after Numroteur1 the four COM items are all unchecked, as an exclusive group
// gives.
TEST_F(Menus, DiallingWaysExcludeOneAnother) {
    const QStringList ways = {"COM11", "COM21", "COM31", "COM41", "Numroteur1"};
    for (const QString& chosen : ways) {
        action(chosen)->trigger();
        for (const QString& way : ways)
            EXPECT_EQ(action(way)->isChecked(), way == chosen) << chosen.toStdString();
    }
}

// edep1 is checkable but outside the dialling group, so each trigger flips its mark.
TEST_F(Menus, MoveItemTogglesItsMark) {
    QAction* move = action("edep1");
    move->trigger();
    EXPECT_TRUE(move->isChecked());
    move->trigger();
    EXPECT_FALSE(move->isChecked());
}

TEST_F(Menus, RightClickInTreeOpensPopUpAfterItsHook) {
    auto* tree = control<QTreeView>("treev");
    // Counts emissions of the window's popupAboutToOpen signal during the click.
    QSignalSpy hook(&window(), &kalepo::TForm1::popupAboutToOpen);
    // What a right click delivers to the tree.
    const QPoint at(20, 20);
    // A Mouse-reason event that carries the point both in viewport coordinates and mapped to
    // global ones.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    // sendEvent delivers the event synchronously, so the signal count and the menu's visibility
    // can be checked right after.
    QApplication::sendEvent(tree->viewport(), &rightClick);
    EXPECT_EQ(hook.count(), 1);
    EXPECT_TRUE(window().PopupMenu1->isVisible());
    EXPECT_FALSE(window().popupTarget().isValid()); // the tree is empty: nothing under it
    // The pop-up is closed so it does not stay open after the test.
    window().PopupMenu1->close();
}

} // namespace
