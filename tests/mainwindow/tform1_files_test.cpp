// The file commands and the close sequence through the real window, as a user meets them:
// which boxes come and in which order, and what lands on disk.

#include "started_window.h"

#include <QTreeView>
#include <sys/stat.h>

namespace kalepo {
namespace {

using testing::AsOrdinaryUser;
using testing::ReadFileBytes;
using testing::StartedWindow;
using testing::TempFolder;
using testing::WriteFileBytes;

class Files : public ::testing::Test {
protected:
    // Writes a directory with the given outline under name in the folder, each entry's Mail being
    // its title plus "@x.fr", and returns the path of the .kxt file. SaveDirectory also writes the
    // matching .kxd beside it, which SaveAsPresetsTheNameAndWritesTheNewPair compares.
    std::string pair(const std::string& name, std::string_view outline) {
        const std::string path = folder.file(name);
        DirectoryTree tree = ParseOutline(outline);
        // EntryCount is cast so that the loop index and the bound share the signed type that
        // NodeAtIndex is called with.
        for (long long i = 0; i < static_cast<long long>(tree.EntryCount()); ++i) {
            auto record = std::make_unique<EntryRecord>();
            record->Mail.assign(tree.NodeAtIndex(i)->title() + "@x.fr");
            tree.SetRecord(tree.NodeAtIndex(i), std::move(record));
        }
        SaveDirectory(tree, path);
        return path;
    }
    TForm1& startWith(const std::string& lastFile) {
        app.writeIni("[Last File]\r\n1=" + lastFile + "\r\n");
        return app.start();
    }
    // Adds a sibling of the shown entry, or a new last top-level entry when none is shown.
    void addEntry(const QString& title) {
        app.click("raz");
        app.type("itemname", title);
        app.click("BitBtn1");
    }
    QString q(const std::string& s) { return QString::fromStdString(s); }

    // The folder is declared before app, which is built from it; the folder is built first and
    // destroyed last.
    TempFolder folder;
    StartedWindow app{folder};
};

TEST_F(Files, ChargerOnANamedDirectorySavesItFirstThenLoads) {
    const std::string amis = pair("amis.kxt", "A\nB");
    const std::string travail = pair("travail.kxt", "T\n\tT1");
    TForm1& w = startWith(amis);
    addEntry("C");
    app.boxes().expectOpen(q(travail));
    app.action("Charger1")->trigger();
    // The outline file holds one title per line ending in "\r\n". It already has C in it, so the
    // save happened before the open dialog.
    EXPECT_EQ(ReadFileBytes(amis), "A\r\nB\r\nC\r\n"); // written before the open dialog
    EXPECT_EQ(app.shape(), "T .T1");
    EXPECT_EQ(w.CurrentFile, q(travail));
    // The title has two blanks before the dash. Panel 1 shows the entry count of the loaded file,
    // here T and T1.
    EXPECT_EQ(w.windowTitle(), "Kalepo  - travail.kxt");
    EXPECT_EQ(w.statusPanelText(1), "2 items");
    EXPECT_EQ(app.boxes().shown.at(0).fileDialog.filter, "Kalepo (*.kxt)|*.kxt");
    EXPECT_TRUE(app.boxes().shown.at(0).fileDialog.fileMustExist);
}

TEST_F(Files, ChargerOnAnUnnamedDirectoryAsksWhereToSaveItFirst) {
    const std::string travail = pair("travail.kxt", "T");
    TForm1& w = app.start();
    addEntry("Nouveau");
    app.boxes().expectSave(q(folder.file("brouillon.kxt")));
    app.boxes().expectOpen(q(travail));
    app.action("Charger1")->trigger();
    // An unnamed directory brings up the save dialog first and the open dialog second. After
    // loading a named file, Sauver is on.
    ASSERT_EQ(app.boxes().shown.size(), 2u);
    EXPECT_EQ(app.boxes().shown[0].kind, "save");
    EXPECT_EQ(app.boxes().shown[1].kind, "open");
    EXPECT_EQ(ReadFileBytes(folder.file("brouillon.kxt")), "Nouveau\r\n");
    EXPECT_EQ(w.CurrentFile, q(travail));
    EXPECT_TRUE(app.action("Sauver1")->isEnabled());
}

TEST_F(Files, ChargerCancelledKeepsTheDirectoryWithItsFieldsCleared) {
    const std::string amis = pair("amis.kxt", "A\nB");
    TForm1& w = startWith(amis);
    app.clickNode("A");
    app.boxes().expectOpen(std::nullopt);
    app.action("Charger1")->trigger();
    // A cancelled open keeps the tree and the file name, but the shown entry's fields are cleared.
    EXPECT_EQ(app.shape(), "A B");
    EXPECT_EQ(app.control<QLineEdit>("itemname")->text(), "");
    EXPECT_EQ(w.CurrentFile, q(amis));
}

TEST_F(Files, AFailedLoadKeepsTheFormerDirectory) {
    const std::string amis = pair("amis.kxt", "A\nB");
    const std::string broken = folder.file("casse.kxt");
    // Y sits two levels below X, which the loader rejects with the error below. The failed load
    // leaves the former tree, name, title, count and Sauver state in place.
    WriteFileBytes(broken, "X\r\n\t\tY\r\n");
    TForm1& w = startWith(amis);
    app.boxes().expectOpen(q(broken));
    app.boxes().expectError("Niveau incorrect (2) pour l'élément \"Y\"");
    app.action("Charger1")->trigger();
    EXPECT_EQ(app.shape(), "A B");
    EXPECT_EQ(w.CurrentFile, q(amis));
    EXPECT_EQ(w.windowTitle(), "Kalepo  - amis.kxt");
    EXPECT_EQ(w.statusPanelText(1), "2 items");
    EXPECT_TRUE(app.action("Sauver1")->isEnabled());
}

TEST_F(Files, SaveAsPresetsTheNameAndWritesTheNewPair) {
    const std::string amis = pair("amis.kxt", "A\n\tA1");
    TForm1& w = startWith(amis);
    std::filesystem::create_directory(folder.file("x"));
    const std::string copie = folder.file("x/copie.kxt");
    app.boxes().expectSave(q(copie));
    app.action("Sauversous1")->trigger();
    const auto& dialog = app.boxes().shown.at(0).fileDialog;
    // The save dialog starts on the current file name and adds the kxt suffix; both files of the
    // new pair equal the old ones byte for byte.
    EXPECT_EQ(dialog.fileName, "amis.kxt");
    EXPECT_EQ(dialog.defaultSuffix, "kxt");
    EXPECT_TRUE(dialog.confirmOverwrite);
    EXPECT_EQ(dialog.filter, "Kalepo (.kxt)|*.kxt");
    EXPECT_EQ(w.windowTitle(), "Kalepo  - copie.kxt");
    EXPECT_EQ(ReadFileBytes(copie), ReadFileBytes(amis));
    EXPECT_EQ(ReadFileBytes(folder.file("x/copie.kxd")), ReadFileBytes(folder.file("amis.kxd")));
}

TEST_F(Files, SaveAsLeavesSauverAsItWas) {
    app.start();
    addEntry("A");
    app.boxes().expectSave(q(folder.file("a.kxt")));
    app.action("Sauversous1")->trigger();
    // A save as from an unnamed directory still leaves Sauver off.
    EXPECT_FALSE(app.action("Sauver1")->isEnabled());
}

TEST_F(Files, SauverWithoutANameRunsSaveAs) {
    const std::string amis = pair("amis.kxt", "A");
    startWith(amis);
    app.boxes().expectQuestion("Commencer un nouveau fichier ?", Answer::Yes);
    // After Nouveau the directory has no name, so Sauver goes through the save dialog.
    app.action("Nouveau1")->trigger();
    addEntry("Z");
    app.boxes().expectSave(q(folder.file("z.kxt")));
    app.action("Sauver1")->trigger();
    EXPECT_EQ(ReadFileBytes(folder.file("z.kxt")), "Z\r\n");
}

TEST_F(Files, SavedPairMatchesTheLibrarysBytes) {
    TForm1& w = app.start();
    addEntry("Amis");
    app.clickNode("Amis");
    app.click("raz");
    app.type("itemname", "Paul");
    app.type("Edit1", "01 02");
    app.type("Memo1", "rue\nville");
    app.click("BitBtn2");
    app.boxes().expectSave(q(folder.file("ecran.kxt")));
    app.action("Sauversous1")->trigger();

    // The same directory is built without the window: Edit1 maps to the first of the eight
    // EntryFields and Memo1 to the seventh, with its "\n" stored as "\r\n". Both files must match
    // byte for byte.
    DirectoryTree expected;
    DirectoryNode* amis = expected.AddChildEntry(nullptr, "Amis", std::make_unique<EntryRecord>());
    auto paul = std::make_unique<EntryRecord>();
    StoreFields(*paul, EntryFields{"01 02", "", "", "", "", "", "rue\r\nville", ""});
    expected.AddChildEntry(amis, "Paul", std::move(paul));
    SaveDirectory(expected, folder.file("bibli.kxt"));
    EXPECT_EQ(ReadFileBytes(folder.file("ecran.kxt")), ReadFileBytes(folder.file("bibli.kxt")));
    EXPECT_EQ(ReadFileBytes(folder.file("ecran.kxd")), ReadFileBytes(folder.file("bibli.kxd")));
    EXPECT_EQ(w.statusPanelText(1), "2 items");
}

TEST_F(Files, NouveauAnsweredNonKeepsTheDirectoryButClearsTheFields) {
    const std::string amis = pair("amis.kxt", "A\nB");
    TForm1& w = startWith(amis);
    app.clickNode("B");
    app.boxes().expectQuestion("Commencer un nouveau fichier ?", Answer::No);
    // Answering no keeps the tree and its name but clears the fields; Edit5 had shown B's mail.
    app.action("Nouveau1")->trigger();
    EXPECT_EQ(app.shape(), "A B");
    EXPECT_EQ(w.CurrentFile, q(amis));
    EXPECT_EQ(w.windowTitle(), "Kalepo  - amis.kxt");
    EXPECT_EQ(app.control<QLineEdit>("Edit5")->text(), "");
}

TEST_F(Files, NouveauSavesANamedDirectoryThenEmptiesTheTree) {
    const std::string amis = pair("amis.kxt", "A");
    TForm1& w = startWith(amis);
    addEntry("B");
    app.boxes().expectQuestion("Commencer un nouveau fichier ?", Answer::Yes);
    // Answering yes first saves the named directory with B added, then empties the tree. The title
    // and the file name are cleared.
    app.action("Nouveau1")->trigger();
    EXPECT_EQ(ReadFileBytes(amis), "A\r\nB\r\n");
    EXPECT_EQ(app.shape(), "");
    EXPECT_EQ(w.statusPanelText(1), "0 items");
    EXPECT_EQ(w.windowTitle(), "Kalepo");
    EXPECT_TRUE(w.CurrentFile.isEmpty());
}

TEST_F(Files, ASaveIntoAReadOnlyFolderReportsAndKeepsTheFormerPair) {
    std::filesystem::create_directory(folder.file("ro"));
    const std::string amis = pair("ro/amis.kxt", "A");
    const std::string before = ReadFileBytes(amis);
    TForm1& w = startWith(amis);
    addEntry("B");
    ::chmod(folder.file("ro").c_str(), 0555);
    {
        AsOrdinaryUser user;
        app.boxes().expectQuestion("Quitter Kalepo ???", Answer::Yes);
        app.boxes().expectError(q("Impossible de créer le fichier " + amis + "."));
        EXPECT_FALSE(w.close());
    }
    ::chmod(folder.file("ro").c_str(), 0777);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(ReadFileBytes(amis), before);
    EXPECT_EQ(app.shape(), "A B");
}

// The close sequence: which questions come, and whether the window closes.
struct CloseCase {
    // mode puts the window into a state. questions lists the expected boxes in order, notice is an
    // information box shown instead of them, and closes tells whether the window goes away.
    std::string name;
    std::function<void(StartedWindow&)> mode;
    std::vector<std::pair<QString, Answer>> questions;
    QString notice; // an information box instead of questions
    bool closes;
};

// Named in test output by its case name rather than its bytes.
void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

class CloseSequence : public Files, public ::testing::WithParamInterface<CloseCase> {};

// The notice is queued before the questions, and both before close, because every box comes up
// inside close. The [Pos] section in the settings shows whether the settings were written.
TEST_P(CloseSequence, AsksAndClosesOrStays) {
    const std::string amis = pair("amis.kxt", "A\nB");
    startWith(amis);
    GetParam().mode(app);
    if (!GetParam().notice.isEmpty())
        app.boxes().expectNotice(MessageKind::Information, GetParam().notice);
    for (const auto& [text, answer] : GetParam().questions)
        app.boxes().expectQuestion(text, answer);
    EXPECT_EQ(app.window().close(), GetParam().closes);
    EXPECT_EQ(app.window().isVisible(), !GetParam().closes);
    // Only a close that went through saved the settings.
    EXPECT_EQ(app.ini().find("[Pos]") != std::string::npos, GetParam().closes);
}

void Browse(StartedWindow&) {}
void Editing(StartedWindow& app) {
    app.clickNode("A");
    app.type("Edit1", "1");
}
void CreatingTitled(StartedWindow& app) {
    app.click("raz");
    app.type("itemname", "T");
}
void CreatingUntitled(StartedWindow& app) {
    app.click("raz");
}

// Edit mode gets only a notice and no close. A question box closed without an answer counts as
// yes. An untitled creation skips the abandon question.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloseSequence,
    ::testing::Values(
        CloseCase{"EditMode", Editing, {}, "Enregistrer les données avent de quitter", false},
        CloseCase{"QuitOui", Browse, {{"Quitter Kalepo ???", Answer::Yes}}, "", true},
        CloseCase{"QuitClosedBox", Browse, {{"Quitter Kalepo ???", Answer::Closed}}, "", true},
        CloseCase{"QuitNon", Browse, {{"Quitter Kalepo ???", Answer::No}}, "", false},
        CloseCase{"CreationOui",
                  CreatingTitled,
                  {{"Abandonner la création en cours ???", Answer::Yes},
                   {"Quitter Kalepo ???", Answer::Yes}},
                  "",
                  true},
        CloseCase{"CreationNon",
                  CreatingTitled,
                  {{"Abandonner la création en cours ???", Answer::No}},
                  "",
                  false},
        CloseCase{"CreationQuitNon",
                  CreatingTitled,
                  {{"Abandonner la création en cours ???", Answer::Yes},
                   {"Quitter Kalepo ???", Answer::No}},
                  "",
                  false},
        CloseCase{"CreationNothingTyped",
                  CreatingUntitled,
                  {{"Quitter Kalepo ???", Answer::Yes}},
                  "",
                  true}),
    [](const auto& info) { return info.param.name; });

TEST_F(Files, ClosingAnUnnamedEmptyDirectoryAsksOnlyToQuit) {
    TForm1& w = app.start();
    app.boxes().expectQuestion("Quitter Kalepo ???", Answer::Yes);
    EXPECT_TRUE(w.close());
    // Exactly one box, the quit question, comes up.
    EXPECT_EQ(app.boxes().shown.size(), 1u);
}

TEST_F(Files, ClosingAnUnnamedDirectoryOffersToSaveIt) {
    TForm1& w = app.start();
    addEntry("A");
    app.boxes().expectQuestion("Quitter Kalepo ???", Answer::Yes);
    // Once quitting is confirmed, an unnamed directory with entries brings up the save dialog. The
    // chosen file becomes the last file in the settings.
    app.boxes().expectSave(q(folder.file("fin.kxt")));
    EXPECT_TRUE(w.close());
    EXPECT_EQ(ReadFileBytes(folder.file("fin.kxt")), "A\r\n");
    EXPECT_NE(app.ini().find("1=" + folder.file("fin.kxt")), std::string::npos);
}

TEST_F(Files, TheEndOfTheSessionKeepsANamedDirectoryWithoutAQuestion) {
    const std::string amis = pair("amis.kxt", "A");
    startWith(amis);
    addEntry("B");
    bool asked = false;
    // A named directory is saved without calling the callback, and the settings, [Pos] included,
    // are written.
    app.window().KeepDirectoryAtSessionEnd([&] { return asked = true; });
    EXPECT_FALSE(asked);
    EXPECT_TRUE(app.boxes().shown.empty());
    EXPECT_EQ(ReadFileBytes(amis), "A\r\nB\r\n");
    EXPECT_NE(app.ini().find("[Pos]"), std::string::npos);
}

TEST_F(Files, TheEndOfTheSessionOffersToSaveAnUnnamedDirectoryWhenAllowed) {
    app.start();
    addEntry("A");
    app.boxes().expectSave(q(folder.file("sauve.kxt")));
    // With no name, a callback returning true lets the save dialog come up.
    app.window().KeepDirectoryAtSessionEnd([] { return true; });
    EXPECT_EQ(ReadFileBytes(folder.file("sauve.kxt")), "A\r\n");
    EXPECT_NE(app.ini().find("1=" + folder.file("sauve.kxt")), std::string::npos);
}

TEST_F(Files, TheEndOfTheSessionWithoutWindowsStillWritesTheSettings) {
    app.start();
    addEntry("A");
    // A callback returning false gives no box, and the last file is written as empty.
    app.window().KeepDirectoryAtSessionEnd([] { return false; });
    EXPECT_TRUE(app.boxes().shown.empty());
    EXPECT_NE(app.ini().find("[Last File]\r\n1=\r\n"), std::string::npos);
}

TEST_F(Files, StartToEnd) {
    // No settings: create three entries at two levels, save as, quit, start again.
    {
        TForm1& w = app.start();
        addEntry("Amis");
        app.clickNode("Amis");
        app.click("raz");
        app.type("itemname", "Paul");
        app.type("Edit4", "06");
        app.click("BitBtn2");
        app.clickNode("Amis");
        app.click("raz");
        app.type("itemname", "Travail");
        // Amis is shown, so Travail becomes its top-level sibling, while Paul was added under
        // Amis.
        app.click("BitBtn1");
        app.boxes().expectSave(q(folder.file("annu.kxt")));
        app.action("Sauversous1")->trigger();
        app.boxes().expectQuestion("Quitter Kalepo ???", Answer::Yes);
        EXPECT_TRUE(w.close());
        // The window is destroyed so that the next start reads the settings written at close and
        // reopens annu.kxt.
        app.destroy();
    }
    TForm1& again = app.start();
    EXPECT_EQ(app.shape(), "Amis .Paul Travail");
    EXPECT_EQ(again.windowTitle(), "Kalepo  - annu.kxt");
    EXPECT_TRUE(app.action("Sauver1")->isEnabled());
    app.clickNode("Paul");
    EXPECT_EQ(app.control<QLineEdit>("Edit4")->text(), "06");
}

} // namespace
} // namespace kalepo
