// The About box, shown by "I&nfos" of the real window as the program entry sets it up: its
// layout and texts, its links (through a recording stand-in for the desktop's opener) and its
// ways of closing.

#include "app/about_box.h"
#include "mainwindow/tform1.h"
#include "platform/recording_desktop_opener.h"
#include "tests/platform/modal_script.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

namespace kalepo {
namespace {

using testing_support::ModalScript;

// Fixture with a real main window and an about box parented to it. The box is plugged into the
// window before each test, so "I&nfos" shows this very box.
class AboutBoxTest : public ::testing::Test {
protected:
    // Declared before `box`. Members are destroyed in reverse order, so the box goes before its
    // parent window; with the order reversed, the window would delete a member object it does not
    // own.
    TForm1 window;
    TAboutBox box{&window};

    // The window is shown after the box is plugged in, so the modal box opens over a visible
    // window.
    void SetUp() override {
        window.AboutBox = &box;
        window.show();
    }
    // Shows the box with "I&nfos"; `act` runs while it is open and modal.
    void showAndThen(std::function<void(QDialog&)> act) {
        // The script is queued before the trigger because the box is modal: the trigger only comes
        // back once the box is closed. Every `act` given here must therefore close the box itself.
        ModalScript script;
        script.then<QDialog>(std::move(act));
        window.ui.Infos1->trigger();
    }
    // Looks a control up by object name. A missing control records a failure naming it and returns
    // nullptr, so callers that go on must check the result.
    template <class T = QWidget> T* control(QDialog& dialog, const char* name) {
        T* found = dialog.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

// The box is hidden before and after. While shown it must be modal, titled, fixed at 280x192 with
// no minimize or maximize buttons, and centred on the screen's available area to within 2 pixels.
TEST_F(AboutBoxTest, IsCreatedHiddenAndShownModallyByInfos) {
    EXPECT_FALSE(box.isVisible());
    bool seen = false;
    showAndThen([&](QDialog& shown) {
        // Proves that the dialog the script caught is the fixture's own box and not some other
        // dialog.
        seen = &shown == &box;
        EXPECT_TRUE(shown.isModal());
        EXPECT_EQ(shown.windowTitle(), "A propos");
        EXPECT_EQ(shown.size(), QSize(280, 192));
        // Equal minimum and maximum sizes mean the size is fixed; the message is printed only when
        // they differ.
        EXPECT_EQ(shown.minimumSize(), shown.maximumSize()) << "the box can be resized";
        EXPECT_FALSE(shown.windowFlags() &
                     (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        const QRect screen = shown.screen()->availableGeometry();
        EXPECT_NEAR(shown.frameGeometry().center().x(), screen.center().x(), 2);
        EXPECT_NEAR(shown.frameGeometry().center().y(), screen.center().y(), 2);
        control<QPushButton>(shown, "OKButton")->click();
    });
    EXPECT_TRUE(seen);
    EXPECT_FALSE(box.isVisible());
}

// A control's object name, its geometry within the dialog, and its text, which is "" for controls
// that show none.
struct Place {
    const char* name;
    QRect geometry;
    const char* text;
};

void PrintTo(const Place& c, std::ostream* os) {
    *os << c.name;
}

class AboutBoxControl : public AboutBoxTest, public ::testing::WithParamInterface<Place> {};

// Labels and buttons are compared by their text. Other widgets, such as the panel and the icon,
// read as empty text, which matches their "" rows.
TEST_P(AboutBoxControl, HasItsPlaceAndText) {
    showAndThen([&](QDialog& shown) {
        QWidget* widget = control(shown, GetParam().name);
        if (widget) {
            const QRect expected = GetParam().geometry;
            if (QLatin1String(GetParam().name) == QLatin1String("Comments")) {
                // Widened to keep the description on one line where the font needs it.
                EXPECT_EQ(widget->pos(), expected.topLeft());
                EXPECT_EQ(widget->height(), expected.height());
                EXPECT_GE(widget->width(), expected.width());
                // The widened label may grow only as far as x = 276, inside the 280-wide box.
                EXPECT_LE(widget->geometry().right(), 276);
            } else {
                EXPECT_EQ(widget->geometry(), expected);
            }
            QString text;
            if (auto* label = qobject_cast<QLabel*>(widget))
                text = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                text = button->text();
            EXPECT_EQ(text, QString::fromUtf8(GetParam().text));
        }
        // Closes the box so the trigger in showAndThen can return.
        shown.accept();
    });
}

INSTANTIATE_TEST_SUITE_P(
    Layout, AboutBoxControl,
    ::testing::Values(Place{"Panel1", {0, 0, 281, 161}, ""},
                      Place{"ProgramIcon", {4, 4, 32, 32}, ""},
                      Place{"ProductName", {40, -8, 236, 75}, "Kalepo"},
                      Place{"Version", {56, 56, 68, 14}, "Version : 1.5"},
                      Place{
                          "Label1", {5, 72, 272, 14}, "Logiciel libre, distribué sous licence MIT"},
                      Place{"Copyright", {56, 96, 182, 14}, "© 2026 Les développeurs de Kalepo"},
                      Place{"Comments", {56, 112, 176, 14}, "Répertoire téléphonique arborescent"},
                      Place{"SpeedButton1", {8, 136, 121, 17}, "contact@kalepo.org"},
                      Place{"SpeedButton2", {144, 136, 129, 17}, "https://kalepo.org"},
                      Place{"OKButton", {103, 164, 75, 25}, "OK"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each text's width in its own widget's font must fit that widget's width, so no caption is
// clipped.
TEST_F(AboutBoxTest, TextsFitTheirPlaces) {
    showAndThen([&](QDialog& shown) {
        for (const char* name : {"Version", "Label1", "Copyright", "Comments"}) {
            auto* label = control<QLabel>(shown, name);
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                << name;
        }
        for (const char* name : {"SpeedButton1", "SpeedButton2"}) {
            auto* link = control<QToolButton>(shown, name);
            EXPECT_LE(link->fontMetrics().horizontalAdvance(link->text()), link->width()) << name;
        }
        shown.accept();
    });
}

// The tooltip duration is in milliseconds, so 50000 is fifty seconds; the links are also
// underlined, 11 pixels high and blue.
TEST_F(AboutBoxTest, LinksLookLikeLinksAndShowTheirTipsForFiftySeconds) {
    const std::pair<const char*, const char*> links[] = {{"SpeedButton1", "Ecrire"},
                                                         {"SpeedButton2", "Télécharger"}};
    for (const auto& [name, tip] : links) {
        auto* link = box.findChild<QToolButton*>(name);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->toolTip(), QString::fromUtf8(tip));
        EXPECT_EQ(link->toolTipDuration(), 50000);
        EXPECT_TRUE(link->icon().isNull());
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->font().pixelSize(), 11);
        EXPECT_EQ(link->palette().color(QPalette::ButtonText), QColor(0, 0, 255));
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    }
    EXPECT_EQ(box.OKButton->cursor().shape(), Qt::PointingHandCursor);
}

// Clicking the e-mail caption opens it as a mailto: URL and the web caption as itself, in the
// order clicked. The box stays open throughout.
TEST_F(AboutBoxTest, LinksOpenTheirCaptionsAndTheBoxStaysOpen) {
    ScopedRecordingDesktop desktop;
    showAndThen([&](QDialog& shown) {
        QTest::mouseClick(control(shown, "SpeedButton1"), Qt::LeftButton);
        QTest::mouseClick(control(shown, "SpeedButton2"), Qt::LeftButton);
        EXPECT_TRUE(shown.isVisible());
        shown.accept();
    });
    EXPECT_EQ(desktop->urls,
              QList<QUrl>({QUrl("mailto:contact@kalepo.org"), QUrl("https://kalepo.org")}));
}

// Return presses the default OK button. Reopening the box shows the same Version text, and
// reject() stands for the close box.
TEST_F(AboutBoxTest, EnterPressesOkAndTheBoxShowsTheSameTextsAgain) {
    QString firstVersion;
    showAndThen([&](QDialog& shown) {
        EXPECT_TRUE(control<QPushButton>(shown, "OKButton")->isDefault());
        firstVersion = control<QLabel>(shown, "Version")->text();
        QTest::keyClick(&shown, Qt::Key_Return);
    });
    EXPECT_FALSE(box.isVisible());
    showAndThen([&](QDialog& shown) {
        EXPECT_EQ(control<QLabel>(shown, "Version")->text(), firstVersion);
        shown.reject(); // the close box
    });
    EXPECT_FALSE(box.isVisible());
}

// As the program sets it up: the box is made when "I&nfos" first shows it, and that one box is
// shown again afterwards.
TEST(AboutBoxOfTheProgram, IsMadeWhenFirstShown) {
    // Here AboutBox is left unset and only the factory is given, so no box exists until the first
    // trigger. Both showings must be the same object, and the window must end up with exactly one
    // TAboutBox child.
    TForm1 window;
    window.MakeAboutBox = [&window] { return new TAboutBox(&window); };
    window.show();
    EXPECT_EQ(window.findChild<TAboutBox*>(), nullptr);
    QDialog* first = nullptr;
    for (int showing = 0; showing < 2; ++showing) {
        ModalScript script;
        script.then<QDialog>([&](QDialog& shown) {
            EXPECT_NE(dynamic_cast<TAboutBox*>(&shown), nullptr);
            if (!first)
                first = &shown;
            EXPECT_EQ(&shown, first);
            shown.accept();
        });
        window.ui.Infos1->trigger();
    }
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(window.findChildren<TAboutBox*>().size(), 1);
}

} // namespace
} // namespace kalepo
