// The status bar's panels, and the hints that reach panel 0 from controls and menu items.

#include "window_fixture.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace {

using StatusBar = WindowTest;

// The three panels start empty. Panel 0, the hint panel, has no frame and is 300 wide, and panel 1
// is sunken, centred and 100 wide. Panel 2 is checked only for its look, since its width follows
// the bar.
TEST_F(StatusBar, HasThreePanelsEmptyAtStart) {
    for (int panel = 0; panel < 3; ++panel)
        EXPECT_TRUE(window().statusPanelText(panel).isEmpty()) << panel;
    EXPECT_EQ(window().statusPanel(0)->width(), 300);
    EXPECT_EQ(window().statusPanel(0)->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(window().statusPanel(1)->width(), 100);
    EXPECT_EQ(window().statusPanel(1)->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(window().statusPanel(1)->alignment(), Qt::AlignCenter);
    EXPECT_EQ(window().statusPanel(2)->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(window().statusPanel(2)->alignment(), Qt::AlignCenter);
}

// Text written to a panel is shown exactly as given, trailing blanks included, whether it is read
// from the label or through statusPanelText.
TEST_F(StatusBar, PanelsShowWhatIsWritten) {
    window().setStatusPanelText(1, "37 items");
    window().setStatusPanelText(2, "13/12/2024     ");
    EXPECT_EQ(window().statusPanel(1)->text(), "37 items");
    EXPECT_EQ(window().statusPanelText(2), "13/12/2024     ");
}

TEST_F(StatusBar, LastPanelStretchesToTheEndOfTheBar) {
    QWidget* bar = control("sb1");
    QLabel* last = window().statusPanel(2);
    // The gap between panel 2's right edge and the bar's end is measured before the window grows
    // by 150 pixels, and it must be the same afterwards.
    const int margin = bar->width() - last->geometry().right();
    window().resize(window().width() + 150, window().height());
    // Lets the layout apply the resize before the geometry is read again.
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->width() - last->geometry().right(), margin);
    // Asks for at least 200: 50 plus the 150 the window grew by.
    EXPECT_GE(last->width(), 50 + 150);
}

// Hints reach panel 0 alone. The tree has none, so pointing at it empties panel 0, and a status
// tip set at run time on Memo1 shows like the built-in ones.
TEST_F(StatusBar, PointingAtControlsShowsTheirHintsAndTheTreeClearsIt) {
    control("Memo1")->setStatusTip("255 caractères maxi");
    window().setStatusPanelText(1, "3 items");

    QTest::mouseMove(control("SpeedButton2"));
    EXPECT_EQ(window().statusPanelText(0), "Composer");
    EXPECT_EQ(window().statusPanelText(1), "3 items"); // the hint hides no other panel

    QTest::mouseMove(control("treev"));
    EXPECT_EQ(window().statusPanelText(0), "");

    QTest::mouseMove(control("Memo1"));
    EXPECT_EQ(window().statusPanelText(0), "255 caractères maxi");

    QTest::mouseMove(control("SpeedButton6"));
    EXPECT_EQ(window().statusPanelText(0), "Navigateur");
    // The hint is written to the panel label, not shown as a QStatusBar message, so the bar's own
    // message stays empty.
    EXPECT_TRUE(control<QStatusBar>("sb1")->currentMessage().isEmpty());
}

TEST_F(StatusBar, HighlightingAMenuItemShowsItsHintOrNothing) {
    auto* bar = control<QMenuBar>("MainMenu1");
    auto* file = control<QMenu>("Fichier1");
    // Making the menu the bar's active action opens it, so the mouse moves below highlight its
    // items.
    bar->setActiveAction(file->menuAction());
    ASSERT_TRUE(file->isVisible());

    QTest::mouseMove(file, file->actionGeometry(action("Charger1")).center());
    EXPECT_EQ(window().statusPanelText(0), "Charger un fichier Kalepo");

    QTest::mouseMove(file, file->actionGeometry(action("Sauversous1")).center());
    // Sauversous1 has no hint: its highlight empties panel 0 rather than leaving the previous
    // item's hint.
    EXPECT_EQ(window().statusPanelText(0), "");

    QTest::mouseMove(file, file->actionGeometry(action("Nouveau1")).center());
    EXPECT_EQ(window().statusPanelText(0), "Créer un nouveau fichier Kalepo");

    QTest::mouseMove(file, file->actionGeometry(action("ImporterdescontactsvCard1")).center());
    EXPECT_EQ(window().statusPanelText(0), "Ajouter les fiches d'un fichier vCard au répertoire");
    QTest::mouseMove(file, file->actionGeometry(action("ExporterenvCard1")).center());
    EXPECT_EQ(window().statusPanelText(0), "Enregistrer le répertoire comme fichier vCard");
    // Closes the menu so that it does not stay open after the test.
    file->close();
}

} // namespace
