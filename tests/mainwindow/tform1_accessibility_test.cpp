// The window as a screen reader finds it through Qt's accessibility interfaces: each control's
// name and description, the tree's column and items, the boxes' texts, and the Tab key's walk.

#include "started_window.h"
#include "window_fixture.h"

#include "app/about_box.h"
#include "directory/entry_record.h"
#include "platform/qt_user_dialogs.h"
#include "platform/recording_desktop_opener.h"
#include "tests/platform/modal_script.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeView>

#include <memory>
#include <ostream>

namespace {

using kalepo::testing_support::ModalScript;

// Returns Qt's accessible interface for the object and records a failure when there is none.
// Callers that dereference the result still need to guard it, as ControlReads does with ASSERT_NE.
QAccessibleInterface* Readable(QObject* object) {
    QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(readable, nullptr);
    return readable;
}

// ---- Names, descriptions and roles ----

struct ControlCase {
    const char* control;
    const char* name;
    // The hint is the control's status tip; Readability checks that the accessible description
    // equals it.
    const char* description; // the control's hint
    QAccessible::Role role;
};

void PrintTo(const ControlCase& c, std::ostream* os) {
    *os << c.control;
}

class ControlReads : public WindowTestWithParam<ControlCase> {};

// Name, description and role are compared exactly. fromUtf8 is needed because the literals hold
// accented text.
TEST_P(ControlReads, AsWhatItDoesWithItsHint) {
    const ControlCase& c = GetParam();
    QAccessibleInterface* readable = Readable(control(c.control));
    ASSERT_NE(readable, nullptr);
    EXPECT_EQ(readable->text(QAccessible::Name), QString::fromUtf8(c.name));
    EXPECT_EQ(readable->text(QAccessible::Description), QString::fromUtf8(c.description));
    EXPECT_EQ(readable->role(), c.role);
}

// Each dial or link button's name joins its verb to its field's label, so a screen reader can tell
// six alike buttons apart. BitBtn4's name carries the clock, at zero when the window opens.
const ControlCase kControls[] = {
    {"itemname", "Item", "", QAccessible::EditableText},
    {"Edit1", "Tel privé", "", QAccessible::EditableText},
    {"SpeedButton1", "Composer le Tel privé", "Composer", QAccessible::Button},
    {"Edit2", "Tel pro", "", QAccessible::EditableText},
    {"SpeedButton2", "Composer le Tel pro", "Composer", QAccessible::Button},
    {"Edit3", "Tel Fax", "", QAccessible::EditableText},
    {"SpeedButton3", "Composer le Tel Fax", "Composer", QAccessible::Button},
    {"Edit4", "Tel Mobile", "", QAccessible::EditableText},
    {"SpeedButton4", "Composer le Tel Mobile", "Composer", QAccessible::Button},
    {"Edit5", "Mail", "", QAccessible::EditableText},
    {"SpeedButton5", "Écrire au Mail", "Ecrire", QAccessible::Button},
    {"Edit6", "Web", "", QAccessible::EditableText},
    {"SpeedButton6", "Ouvrir le Web", "Navigateur", QAccessible::Button},
    {"Memo1", "Adresse", "", QAccessible::EditableText},
    {"Memo2", "Notes", "", QAccessible::EditableText},
    {"BitBtn1", "Ajouter un élément", "", QAccessible::Button},
    {"BitBtn2", "Ajouter un sous-élément", "", QAccessible::Button},
    {"raz", "Nouvel élément", "Nouveau", QAccessible::Button},
    {"BitBtn4", "Durée de l'appel 00:00:00", "Timer on/off", QAccessible::Button},
    {"b_enr", "Enregistrer les modifications", "Enregistrer les données", QAccessible::Button},
    {"b_ann", "Annuler les modifications", "Annuler les modifications", QAccessible::Button},
    {"treev", "Répertoire", "", QAccessible::Tree},
};

// Each case is named after the control's object name, which makes the names unique.
INSTANTIATE_TEST_SUITE_P(Window, ControlReads, ::testing::ValuesIn(kControls),
                         [](const auto& info) { return std::string(info.param.control); });

using Readability = WindowTest;

// Only the central widget's buttons are checked. A button inside a group box must not simply
// repeat the box's title.
TEST_F(Readability, EveryButtonHasANameOfItsOwnAndNotItsFieldsLabel) {
    for (QAbstractButton* button : window().centralWidget()->findChildren<QAbstractButton*>()) {
        const QString name = Readable(button)->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << button->objectName().toStdString();
        if (auto* box = qobject_cast<QGroupBox*>(button->parentWidget()))
            EXPECT_NE(name, box->title()) << button->objectName().toStdString();
    }
}

// kControls alone lists ten controls with a hint: the six dial and link buttons, raz, BitBtn4,
// b_enr and b_ann. A floor of 10 therefore fails if hints stop being found, rather than passing
// over none.
TEST_F(Readability, EveryControlWithAHintIsDescribedByIt) {
    int hinted = 0;
    for (QWidget* widget : window().findChildren<QWidget*>()) {
        if (widget->statusTip().isEmpty())
            continue;
        ++hinted;
        EXPECT_EQ(Readable(widget)->text(QAccessible::Description), widget->statusTip())
            << widget->objectName().toStdString();
    }
    EXPECT_GE(hinted, 10);
}

// The memos get their hints while the window is created, after it is built; a control added
// by a later part of the program is taken up in the same way.
TEST_F(Readability, AHintGivenBeforeTheWindowIsShownDescribesItsControl) {
    // The window is hidden first, so the next show takes up the hints set in between.
    window().hide();
    window().ui.Memo1->setStatusTip(QStringLiteral("255 caractères maxi"));
    // The button is parented to Panel6, which owns it and deletes it with the window.
    auto* added = new QPushButton(QStringLiteral("Plus"), window().ui.Panel6);
    added->setStatusTip(QStringLiteral("Un bouton de plus"));
    window().show();
    EXPECT_EQ(Readable(window().ui.Memo1)->text(QAccessible::Description), "255 caractères maxi");
    EXPECT_EQ(Readable(added)->text(QAccessible::Description), "Un bouton de plus");
}

// Uses a fully started window rather than the fixture, because the memos get their hint only in
// the creation step.
TEST(StartedWindowReads, TheMemosByTheirLengthHint) {
    kalepo::testing::TempFolder folder;
    kalepo::testing::StartedWindow app(folder);
    app.start();
    for (const char* memo : {"Memo1", "Memo2"})
        EXPECT_EQ(Readable(app.control(memo))->text(QAccessible::Description),
                  "255 caractères maxi")
            << memo;
}

// raz's status tip is "Nouveau", and showing the window again must not put that tip in place of a
// description set directly.
TEST_F(Readability, ADescriptionGivenOnPurposeStaysWhenTheWindowIsShownAgain) {
    window().ui.raz->setAccessibleDescription(QStringLiteral("Vider les champs"));
    window().hide();
    window().show();
    EXPECT_EQ(Readable(window().ui.raz)->text(QAccessible::Description), "Vider les champs");
}

// A 1 ms interval makes the caption move quickly. The three clicks start, stop and reset the
// clock, and the name follows the caption after both the stop and the reset.
TEST_F(Readability, TheCallClockReadsTheTimeItShows) {
    QPushButton* clock = window().ui.BitBtn4;
    window().Timer1->setInterval(1);
    clock->click(); // started
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock->text() != "00:00:00"; }, 5000));
    clock->click(); // stopped
    EXPECT_EQ(Readable(clock)->text(QAccessible::Name), "Durée de l'appel " + clock->text());
    clock->click(); // back to zero
    EXPECT_EQ(Readable(clock)->text(QAccessible::Name), "Durée de l'appel 00:00:00");
}

// ---- The tree ----

class TreeReads : public WindowTest {
protected:
    // Builds Famille (Maman (Portable), Papa) and Travail at the top level, all collapsed. A null
    // parent adds at the top level.
    void SetUp() override {
        WindowTest::SetUp();
        kalepo::DirectoryModel& model = window().model();
        auto* a = model.addChildEntry(nullptr, "Famille", std::make_unique<kalepo::EntryRecord>());
        auto* a1 = model.addChildEntry(a, "Maman", std::make_unique<kalepo::EntryRecord>());
        model.addChildEntry(a1, "Portable", std::make_unique<kalepo::EntryRecord>());
        model.addChildEntry(a, "Papa", std::make_unique<kalepo::EntryRecord>());
        model.addChildEntry(nullptr, "Travail", std::make_unique<kalepo::EntryRecord>());
        // The indexes are kept so that tests can open and close these two nodes.
        famille = model.indexOf(a);
        maman = model.indexOf(a1);
    }

    QTreeView* tree() { return window().ui.treev; }

    // The descriptions of the items a screen reader finds in the tree, by their titles.
    QMap<QString, QString> itemDescriptions() {
        QCoreApplication::processEvents(); // the view lays its rows out when idle
        QMap<QString, QString> items;
        // The tree's accessible children include its column header, so only TreeItem children are
        // kept. Rows under a closed node are not listed, as the expected maps show.
        QAccessibleInterface* readable = Readable(tree());
        for (int i = 0; i < readable->childCount(); ++i) {
            QAccessibleInterface* item = readable->child(i);
            if (item->role() == QAccessible::TreeItem)
                items.insert(item->text(QAccessible::Name), item->text(QAccessible::Description));
        }
        return items;
    }

    QModelIndex famille;
    QModelIndex maman;
};

TEST_F(TreeReads, ItsColumnByItsHeading) {
    QAccessibleInterface* readable = Readable(tree());
    ASSERT_GT(readable->childCount(), 0);
    // The first accessible child is the column header, named "Titre".
    QAccessibleInterface* heading = readable->child(0);
    EXPECT_EQ(heading->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(heading->text(QAccessible::Name), "Titre");
}

TEST_F(TreeReads, EachItemItsLevelAndWhetherItIsOpen) {
    using Items = QMap<QString, QString>;
    // Only nodes that have children say "ouvert" or "fermé". Leaves such as Papa, Travail and
    // Portable give their level alone.
    EXPECT_EQ(itemDescriptions(), (Items{{"Famille", "niveau 1, fermé"}, {"Travail", "niveau 1"}}));

    tree()->expand(famille);
    EXPECT_EQ(itemDescriptions(), (Items{{"Famille", "niveau 1, ouvert"},
                                         {"Maman", "niveau 2, fermé"},
                                         {"Papa", "niveau 2"},
                                         {"Travail", "niveau 1"}}));

    tree()->expand(maman);
    EXPECT_EQ(itemDescriptions().value("Portable"), "niveau 3");
    EXPECT_EQ(itemDescriptions().value("Maman"), "niveau 2, ouvert");

    tree()->collapse(famille);
    EXPECT_EQ(itemDescriptions().value("Famille"), "niveau 1, fermé");
}

// Opening and closing a node only changes the view, so the model must emit no dataChanged, which
// could otherwise mark the directory as modified.
TEST_F(TreeReads, OpeningANodeIsNoChangeOfTheDirectory) {
    QSignalSpy changed(&window().model(), &QAbstractItemModel::dataChanged);
    tree()->expand(famille);
    tree()->collapse(famille);
    EXPECT_EQ(changed.count(), 0);
}

struct PopupKeyCase {
    const char* name;
    QKeyCombination keys;
};

void PrintTo(const PopupKeyCase& c, std::ostream* os) {
    *os << c.name;
}

// Each key combination gets its own copy of the three-level tree from TreeReads.
class PopupMenuKey : public TreeReads, public ::testing::WithParamInterface<PopupKeyCase> {};

// Couper, Coller and "<-" are in the tree's pop-up menu only: the keyboard opens it on the node
// with the focus.
TEST_P(PopupMenuKey, OpensThePopupMenuOnTheFocusedNode) {
    tree()->setFocus();
    // Row 1 at the top level is Travail; Famille is row 0 and is closed.
    tree()->setCurrentIndex(tree()->model()->index(1, 0)); // "Travail"
    QSignalSpy opening(&window(), &kalepo::TForm1::popupAboutToOpen);
    QTest::keyClick(tree(), GetParam().keys.key(), GetParam().keys.keyboardModifiers());
    ASSERT_EQ(opening.count(), 1);
    EXPECT_TRUE(window().PopupMenu1->isVisible());
    EXPECT_EQ(window().popupTarget().data().toString(), "Travail");
    // Closes the menu so it does not stay open into later tests.
    window().PopupMenu1->close();
}

// Shift+F10 and the Menu key both open the pop-up menu.
INSTANTIATE_TEST_SUITE_P(Keys, PopupMenuKey,
                         ::testing::Values(PopupKeyCase{"ShiftF10", Qt::SHIFT | Qt::Key_F10},
                                           PopupKeyCase{"MenuKey", QKeyCombination(Qt::Key_Menu)}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The Tab key ----

// The controls the Tab key reaches from the title field, by the window's focus chain, until it
// comes round to the title again.
QStringList TabWalkFrom(QWidget* start) {
    QStringList reached;
    // Follows nextInFocusChain until it comes back to the start. A widget is kept only if Tab
    // would stop on it: it takes tab focus, is in the same window, is visible there and is
    // enabled.
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->window() == start->window() &&
            w->isVisibleTo(start->window()) && w->isEnabled())
            reached << w->objectName();
        // Stops a chain that never returns to the start.
        if (reached.size() > 100)
            break;
    }
    return reached;
}

using TabKey = WindowTest;

TEST_F(TabKey, FollowsTheLayoutWithEachFieldsButtonAfterIt) {
    // The walk skips hidden and disabled controls, so these four are shown and enabled here to
    // check their place in the order.
    control("b_enr")->show();
    control("b_ann")->show();
    control("BitBtn1")->setEnabled(true);
    control("BitBtn2")->setEnabled(true);
    // Each field comes before its own button, then the memos, the save and cancel buttons, the add
    // buttons, raz, the clock and the tree last.
    const QStringList order = {
        "Edit1", "SpeedButton1", "Edit2", "SpeedButton2", "Edit3",   "SpeedButton3",
        "Edit4", "SpeedButton4", "Edit5", "SpeedButton5", "Edit6",   "SpeedButton6",
        "Memo1", "Memo2",        "b_enr", "b_ann",        "BitBtn1", "BitBtn2",
        "raz",   "BitBtn4",      "treev"};
    EXPECT_EQ(TabWalkFrom(control("itemname")), order);
}

TEST_F(TabKey, StartsAtTheTitleWhenTheWindowOpens) {
    EXPECT_EQ(QApplication::focusWidget(), control("itemname"));
}

TEST_F(TabKey, EveryButtonOfTheWindowCanBeReached) {
    for (QAbstractButton* button : window().centralWidget()->findChildren<QAbstractButton*>())
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << button->objectName().toStdString();
}

// Dialling needs no mouse: Tab from the number to its button, Space to press it.
TEST_F(TabKey, ReachesTheDialButtonAndSpaceDials) {
    // The recording desktop takes the call, so no real dialler starts.
    kalepo::ScopedRecordingDesktop desktop;
    // With Numroteur1 checked, a dial goes to the desktop's dialler instead of a serial port,
    // which lets the call be read from desktop->calls.
    window().ui.Numroteur1->setChecked(true);
    auto* number = control<QLineEdit>("Edit2");
    number->setText(QStringLiteral("0123456789"));
    number->setFocus();
    QTest::keyClick(number, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), control("SpeedButton2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_EQ(desktop->calls.size(), 1);
    EXPECT_EQ(desktop->calls.first().destination, "0123456789");
}

// A mouse click on the button must not take the focus from the field being edited.
TEST_F(TabKey, AClickOnAFieldsButtonLeavesTheFocusInTheField) {
    kalepo::ScopedRecordingDesktop desktop;
    auto* mail = control<QLineEdit>("Edit5");
    mail->setFocus();
    QTest::mouseClick(control("SpeedButton5"), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), mail);
}

// ---- Boxes ----

QStringList ButtonNames(QMessageBox& box) {
    QStringList names;
    for (QAbstractButton* button : box.buttons())
        names << Readable(button)->text(QAccessible::Name);
    return names;
}

TEST(BoxReads, AQuestionByItsCaptionAndTextWithItsButtons) {
    const QString text = QStringLiteral("Abandonner les modifications en cours ??");
    ModalScript script;
    // The callback runs on the box when it appears, checks its accessible texts, and closes it
    // with Escape.
    script.then<QMessageBox>([&](QMessageBox& box) {
        QAccessibleInterface* readable = Readable(&box);
        EXPECT_EQ(readable->role(), QAccessible::AlertMessage);
        EXPECT_EQ(readable->text(QAccessible::Name), "Confirmation");
        EXPECT_EQ(readable->text(QAccessible::Description), text);
        EXPECT_EQ(ButtonNames(box), (QStringList{"Oui", "Non"}));
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    kalepo::QtUserDialogs dialogs;
    // Escape closes the question as "Non", so question() returns Answer::No.
    EXPECT_EQ(dialogs.question(kalepo::MessageKind::Confirmation, text), kalepo::Answer::No);
}

TEST(BoxReads, AnErrorByItsCaptionAndText) {
    const QString text = QStringLiteral("Impossible d'ouvrir le fichier /tmp/amis.kxt");
    ModalScript script;
    script.then<QMessageBox>([&](QMessageBox& box) {
        QAccessibleInterface* readable = Readable(&box);
        // An error box is captioned with the application title and has a single OK button.
        EXPECT_EQ(readable->text(QAccessible::Name), kalepo::ApplicationTitle());
        EXPECT_EQ(readable->text(QAccessible::Description), text);
        EXPECT_EQ(ButtonNames(box), QStringList{"OK"});
        QTest::keyClick(&box, Qt::Key_Return);
    });
    kalepo::QtUserDialogs().errorBox(text);
}

// ---- The About box ----

TEST(AboutBoxKeys, TabReachesBothLinksAndSpaceOpensThem) {
    // Focus starts on OK. Tab reaches the first link button and then the second, and Space on each
    // opens its address, recorded in that order.
    kalepo::ScopedRecordingDesktop desktop;
    kalepo::TAboutBox box;
    box.show();
    box.activateWindow();
    // Waits until the box is the active window, because key focus and Tab only act there.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    box.OKButton->setFocus();
    QTest::keyClick(box.OKButton, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), box.SpeedButton1);
    QTest::keyClick(box.SpeedButton1, Qt::Key_Space);
    QTest::keyClick(box.SpeedButton1, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), box.SpeedButton2);
    QTest::keyClick(box.SpeedButton2, Qt::Key_Space);
    EXPECT_EQ(desktop->urls,
              QList<QUrl>({QUrl("mailto:contact@kalepo.org"), QUrl("https://kalepo.org")}));
}

} // namespace
