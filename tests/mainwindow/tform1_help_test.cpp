// "A&ide" through the real window: the help file found beside the program or where an
// installation puts it, shown in the program's help window; and the help that ships.

#include "mainwindow/help_window.h"
#include "platform/recording_desktop_opener.h"
#include "started_window.h"

#include <QDir>
#include <QFile>
#include <QTextBrowser>

#include <filesystem>

namespace kalepo {
namespace {

using testing::StartedWindow;
using testing::TempFolder;
using testing::WriteFileBytes;

// Each test gets a fresh temporary prefix holding bin and share/kalepo, and a window that takes
// bin as its program folder, so where the help file sits decides what the help window shows.
class Help : public ::testing::Test {
protected:
    // The program's folder is <prefix>/bin, as an installation has it.
    TempFolder prefix;
    // Both paths are built from prefix, which is declared first and so is already made when these
    // members are initialised.
    std::filesystem::path bin = prefix.path() / "bin";
    std::filesystem::path share = prefix.path() / "share" / "kalepo";
    // Left empty until start() builds the window, so a test can write its help files first.
    std::unique_ptr<TForm1> window;
    // Records the boxes the window shows; the missing-file test checks that its shown list stays
    // empty.
    ScopedScriptedDialogs boxes;

    // Both folders exist even in tests that write no help there, so writeHelp never needs to make
    // them.
    void SetUp() override {
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(share);
    }
    // The title goes into the h1 so a test can tell which copy was loaded, and the link is the one
    // that WebLinksInTheHelpGoToTheBrowser clicks.
    void writeHelp(const std::filesystem::path& folder, const std::string& title) {
        WriteFileBytes((folder / "kalepo.html").string(),
                       "<html><body><h1>" + title +
                           "</h1><a href=\"https://kalepo.org/\">site</a></body></html>");
    }
    // FormCreate is given an ini file inside bin and bin itself as the program folder, which is
    // what makes bin the folder searched first for the help.
    TForm1& start() {
        window = std::make_unique<TForm1>();
        window->FormCreate(QString::fromStdString((bin / "kalepo.ini").string()),
                           QString::fromStdString(bin.string()));
        window->show();
        return *window;
    }
    // Found by object name; it is null until Aide has been asked for once.
    HelpWindow* helpWindow() { return window->findChild<HelpWindow*>("HelpWindow"); }
    QString shownText() { return helpWindow()->browser()->toPlainText(); }
};

// With a copy in both places, the one in bin wins, and the browser's source is that file's local
// URL.
TEST_F(Help, TheFileBesideTheProgramIsShownInTheHelpWindow) {
    writeHelp(bin, "Beside");
    writeHelp(share, "Installed");
    start().ui.Aidr1->trigger();
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_TRUE(helpWindow()->isVisible());
    EXPECT_TRUE(helpWindow()->isWindow());
    EXPECT_TRUE(shownText().contains("Beside"));
    EXPECT_EQ(helpWindow()->browser()->source(),
              QUrl::fromLocalFile(QString::fromStdString((bin / "kalepo.html").string())));
}

TEST_F(Help, AnInstalledProgramFindsItInShare) {
    writeHelp(share, "Installed");
    start().ui.Aidr1->trigger();
    EXPECT_TRUE(shownText().contains("Installed"));
}

// The current folder holds its own help file and is set back right after the trigger, so later
// tests run from the folder they started in.
TEST_F(Help, TheCurrentFolderDoesNotMatter) {
    writeHelp(bin, "Beside");
    TempFolder elsewhere;
    writeHelp(elsewhere.path(), "Elsewhere");
    const QString former = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(elsewhere.path().string()));
    start().ui.Aidr1->trigger();
    QDir::setCurrent(former);
    EXPECT_TRUE(shownText().contains("Beside"));
}

// With no file in either place, the window still opens and lists both paths it tried, in place of
// a message box.
TEST_F(Help, AMissingFileIsToldInTheHelpWindowWithoutABox) {
    start().ui.Aidr1->trigger();
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_TRUE(helpWindow()->isVisible());
    EXPECT_TRUE(shownText().contains("Le fichier d'aide kalepo.html est introuvable."));
    EXPECT_TRUE(shownText().contains(QString::fromStdString((bin / "kalepo.html").string())));
    EXPECT_TRUE(shownText().contains(QString::fromStdString((share / "kalepo.html").string())));
    EXPECT_TRUE(boxes->shown.empty());
}

// Closing only hides the window: the second trigger shows the same object again.
TEST_F(Help, AskingAgainRaisesTheSameWindow) {
    writeHelp(bin, "Beside");
    TForm1& w = start();
    w.ui.Aidr1->trigger();
    helpWindow()->close();
    w.ui.Aidr1->trigger();
    EXPECT_EQ(w.findChildren<HelpWindow*>().size(), 1);
    EXPECT_TRUE(helpWindow()->isVisible());
}

// The signal is emitted by hand; the recording desktop keeps the URL instead of opening it, and
// the help text stays, so the browser did not follow the link itself.
TEST_F(Help, WebLinksInTheHelpGoToTheBrowser) {
    ScopedRecordingDesktop desktop;
    writeHelp(bin, "Beside");
    start().ui.Aidr1->trigger();
    emit helpWindow()->browser()->anchorClicked(QUrl("https://kalepo.org/"));
    EXPECT_EQ(desktop->urls, QList<QUrl>{QUrl("https://kalepo.org/")});
    EXPECT_TRUE(shownText().contains("Beside"));
}

// The help that ships, as the build puts it beside the program: in French, and naming every
// area and command of the window, the file pair, dialling and the password.
TEST(ShippedHelp, TellsOfEveryAreaAndCommand) {
    // KALEPO_BUILT_HELP is the path the build gives; it is streamed on failure so the message
    // names the file that could not be opened.
    QFile file(QStringLiteral(KALEPO_BUILT_HELP));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << KALEPO_BUILT_HELP;
    // Read as UTF-8 so the accented topics below compare character for character.
    const QString help = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(help.contains("lang=\"fr\""));
    // "&lt;-" is the HTML-escaped form of the "<-" button's label, as it stands in the file.
    for (const char* topic : {"+ élément",
                              "+ sous-élément",
                              "Nouveau",
                              "00:00:00",
                              "Tel privé",
                              "Tel pro",
                              "Tel Fax",
                              "Tel Mobile",
                              "Mail",
                              "Web",
                              "Adresse",
                              "Notes",
                              "Enregistrer",
                              "Annuler",
                              "items",
                              "Charger",
                              "Sauver",
                              "Sauver sous",
                              "Sélection",
                              "Tout",
                              "Export Presse Papier",
                              "Mot de passe",
                              "Quitter",
                              "Trier",
                              "Supprimer",
                              "Dérouler",
                              "Refermer",
                              "Chercher",
                              "Déplacer",
                              "Ajouter élément",
                              "Ajouter Sous-élément",
                              "Editer le titre",
                              "Couper",
                              "Coller",
                              "&lt;-",
                              "COM1",
                              "COM4",
                              "Numéroteur",
                              "Raccrocher",
                              "ATDT",
                              "[Devices]",
                              "Imossible d'ouvrir",
                              "Impossible d'écrire sur",
                              ".kxt",
                              ".kxd",
                              "kalepo.ini",
                              "Mot de passe effacé.",
                              "Accès refusé, mot de passe incorrect",
                              "Aide",
                              "Infos"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(topic))) << topic;
}

} // namespace
} // namespace kalepo
