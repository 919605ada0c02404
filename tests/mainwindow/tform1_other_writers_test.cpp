// The window and kalepo-cli at one pair, in both orders, as real processes: the window never
// writes over what the tool saved unseen, loads the tool's save at once while it has nothing of
// its own to lose, and lets the user choose when both sides changed the directory.

#include "mainwindow/disk_change.h"
#include "mainwindow/pair_watcher.h"
#include "started_window.h"

#include <QTreeView>

#include <filesystem>
#include <sys/wait.h>

namespace kalepo {
namespace {

using testing::ReadFileBytes;
using testing::StartedWindow;
using testing::TempFolder;
using testing::WriteFileBytes;

constexpr int kReloadWaitMs = 10000;

class OtherWriters : public ::testing::Test {
protected:
    void SetUp() override {
        DirectoryTree tree = ParseOutline("A\n\tA1\nB");
        for (long long i = 0; i < static_cast<long long>(tree.EntryCount()); ++i) {
            auto record = std::make_unique<EntryRecord>();
            record->Mail.assign(tree.NodeAtIndex(i)->title() + "@x.fr");
            tree.SetRecord(tree.NodeAtIndex(i), std::move(record));
        }
        SaveDirectory(tree, amis);
        WriteFileBytes(cards, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Carte\r\nCATEGORIES:A\r\n"
                              "END:VCARD\r\n");
    }
    TForm1& start() {
        app.writeIni("[Last File]\r\n1=" + amis + "\r\n");
        return app.start();
    }
    // The tool as a script runs it; the window handles no event meanwhile.
    std::string cli(const std::string& arguments) {
        const std::string out = output.file("out");
        const std::string command =
            "timeout 60 " + std::string(KALEPO_CLI) + " " + arguments + " >" + out + " 2>&1";
        const int raw = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << ReadFileBytes(out);
        return ReadFileBytes(out);
    }
    std::string importCard() { return cli("import-vcard " + cards + " " + amis); }
    std::string check(const std::string& path) { return cli("check '" + path + "'"); }
    void addEntry(const QString& title) {
        app.click("raz");
        app.type("itemname", title);
        app.click("BitBtn1");
    }
    // The pairs beside amis.kxt that a "keep both" made.
    std::vector<std::string> sidePairs() {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("amis (Kalepo ", 0) == 0 && name.ends_with(").kxt"))
                found.push_back(entry.path().string());
        }
        return found;
    }
    QString q(const std::string& s) { return QString::fromStdString(s); }

    TempFolder folder;
    TempFolder output; // the card file and the tool's output, apart from the pair's folder
    std::string amis = folder.file("amis.kxt");
    std::string cards = output.file("cartes.vcf");
    StartedWindow app{folder};
};

TEST_F(OtherWriters, AnIdleWindowLoadsTheToolsSaveAtOnceKeepingWhatTheUserHadOpen) {
    TForm1& w = start();
    app.control<QTreeView>("treev")->expand(app.indexOf("A"));
    app.clickNode("A1");
    EXPECT_EQ(importCard(), "1 fiche ajoutée\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.statusPanelText(1) == "4 items"; }, kReloadWaitMs));
    EXPECT_EQ(app.shape(), "A .A1 .Carte B");
    EXPECT_EQ(w.statusPanelText(0), "Répertoire rechargé : modifié par un autre programme");
    EXPECT_TRUE(app.control<QTreeView>("treev")->isExpanded(app.indexOf("A")));
    EXPECT_EQ(app.control<QLineEdit>("itemname")->text(), "A1");
    EXPECT_EQ(app.control<QLineEdit>("Edit5")->text(), "A1@x.fr");
    EXPECT_FALSE(w.ChangedInWindow());
    // Closed now, nothing of the tool's save is lost.
    app.boxes().expectQuestion("Quitter Kalepo ???", Answer::Yes);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(check(amis), "4 items\n");
}

TEST_F(OtherWriters, TheWindowSavesThenTheToolAddsToWhatTheWindowSaved) {
    TForm1& w = start();
    addEntry("Fenêtre");
    app.action("Sauver1")->trigger();
    EXPECT_FALSE(w.ChangedInWindow());
    EXPECT_EQ(importCard(), "1 fiche ajoutée\n");
    EXPECT_EQ(check(amis), "5 items\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.statusPanelText(1) == "5 items"; }, kReloadWaitMs));
    app.boxes().expectQuestion("Quitter Kalepo ???", Answer::Yes);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(ReadFileBytes(amis), "A\r\n\tA1\r\n\tCarte\r\nB\r\nFen\xEAtre\r\n");
}

// The tool saves while the window, which changed nothing, handles no event: every automatic
// save then leaves the tool's version on disk.
struct AutomaticCase {
    const char* name;
    std::function<void(StartedWindow&)> run;
};

void PrintTo(const AutomaticCase& c, std::ostream* os) {
    *os << c.name;
}

class AutomaticSaveAfterTheTool : public OtherWriters,
                                  public ::testing::WithParamInterface<AutomaticCase> {};

TEST_P(AutomaticSaveAfterTheTool, LeavesTheToolsVersion) {
    start();
    importCard();
    GetParam().run(app);
    EXPECT_EQ(check(amis), "4 items\n");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, AutomaticSaveAfterTheTool,
    ::testing::Values(AutomaticCase{"Close",
                                    [](StartedWindow& app) {
                                        app.boxes().expectQuestion("Quitter Kalepo ???",
                                                                   Answer::Yes);
                                        EXPECT_TRUE(app.window().close());
                                    }},
                      AutomaticCase{"Charger",
                                    [](StartedWindow& app) {
                                        app.boxes().expectOpen(std::nullopt);
                                        app.action("Charger1")->trigger();
                                    }},
                      AutomaticCase{"Nouveau",
                                    [](StartedWindow& app) {
                                        app.boxes().expectQuestion("Commencer un nouveau fichier ?",
                                                                   Answer::Yes);
                                        app.action("Nouveau1")->trigger();
                                        EXPECT_EQ(app.shape(), "");
                                    }},
                      AutomaticCase{"SessionEnd",
                                    [](StartedWindow& app) {
                                        app.window().KeepDirectoryAtSessionEnd([] { return true; });
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// Both sides changed the directory: the close asks, and each answer does what it says.
struct ChoiceCase {
    const char* name;
    int button;
    bool closes;
    std::string pairAfter; // amis.kxt afterwards
    bool keptBeside;       // the window's version in a new pair beside it
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class BothChanged : public OtherWriters, public ::testing::WithParamInterface<ChoiceCase> {};

const std::string kToolsVersion = "A\r\n\tA1\r\n\tCarte\r\nB\r\n";
const std::string kWindowsVersion = "A\r\n\tA1\r\nB\r\nFen\xEAtre\r\n";

TEST_P(BothChanged, TheCloseAsksAndDoesWhatTheUserChose) {
    const ChoiceCase& c = GetParam();
    TForm1& w = start();
    addEntry("Fenêtre");
    importCard();
    // Seen by the watch: nothing is loaded over the window's changes, a word says why.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return w.statusPanelText(0) == "Le fichier a aussi été modifié par un autre programme";
        },
        kReloadWaitMs));
    EXPECT_EQ(app.shape(), "A .A1 B Fen\xEAtre");
    app.boxes().expectQuestion("Quitter Kalepo ???", Answer::Yes);
    app.boxes().expectChoice(ChangedPairQuestion(q(amis)), c.button);
    EXPECT_EQ(w.close(), c.closes);
    const auto& asked = app.boxes().shown.at(1);
    EXPECT_EQ(asked.text, "Le fichier amis.kxt a été modifié par un autre programme.\n"
                          "Que faire des modifications faites dans Kalepo ?");
    EXPECT_EQ(asked.caption, "Confirmation");
    EXPECT_EQ(asked.buttons,
              QStringList({"&Garder les deux", "&Remplacer l'autre version", "Re&tour"}));
    EXPECT_EQ(ReadFileBytes(amis), c.pairAfter);
    const auto beside = sidePairs();
    ASSERT_EQ(beside.size(), c.keptBeside ? 1u : 0u);
    if (c.keptBeside) {
        EXPECT_EQ(ReadFileBytes(beside[0]), kWindowsVersion);
        // The settings name the window's version: the next start shows what the user left.
        EXPECT_NE(app.ini().find("1=" + beside[0]), std::string::npos);
    }
    if (!c.closes) {
        EXPECT_EQ(app.shape(), "A .A1 B Fen\xEAtre");
    }
}

INSTANTIATE_TEST_SUITE_P(Choices, BothChanged,
                         ::testing::Values(ChoiceCase{"KeepBoth", 0, true, kToolsVersion, true},
                                           ChoiceCase{"Overwrite", 1, true, kWindowsVersion, false},
                                           ChoiceCase{"Back", 2, false, kToolsVersion, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OtherWriters, AtTheEndOfTheSessionBothVersionsAreKeptWithoutAQuestion) {
    start();
    addEntry("Fenêtre");
    importCard();
    app.window().KeepDirectoryAtSessionEnd([] { return true; });
    EXPECT_TRUE(app.boxes().shown.empty());
    EXPECT_EQ(ReadFileBytes(amis), kToolsVersion);
    const auto beside = sidePairs();
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_EQ(ReadFileBytes(beside[0]), kWindowsVersion);
    EXPECT_EQ(check(beside[0]), "4 items\n");
}

TEST_F(OtherWriters, KeepingBothGoesOnWithTheWindowsVersionUnderItsNewName) {
    TForm1& w = start();
    addEntry("Fenêtre");
    importCard();
    app.boxes().expectChoice(ChangedPairQuestion(q(amis)), 0);
    app.action("Sauver1")->trigger();
    const auto beside = sidePairs();
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_EQ(w.CurrentFile, q(beside[0]));
    EXPECT_EQ(w.windowTitle(),
              "Kalepo  - " + QString::fromStdString(std::filesystem::path(beside[0]).filename()));
    EXPECT_EQ(w.statusPanelText(0),
              "Version de Kalepo enregistrée sous " +
                  QString::fromStdString(std::filesystem::path(beside[0]).filename()));
    EXPECT_FALSE(w.ChangedInWindow());
}

// "&Sauver" over a pair the tool changed, from a window that changed nothing (the watch had no
// time to load it again): the user asked for a save, so the user is asked; Re&tour writes
// nothing.
TEST_F(OtherWriters, SauverOverTheToolsSaveAsksFirst) {
    start();
    importCard();
    app.boxes().expectChoice(ChangedPairQuestion(q(amis)), 2);
    app.action("Sauver1")->trigger();
    EXPECT_EQ(ReadFileBytes(amis), kToolsVersion);
}

// A save the folder's lock keeps out fails with the folder named, and the window keeps its tree
// and its changes, so the user can try again.
TEST_F(OtherWriters, ASaveThatCannotHaveTheFolderKeepsTheWindowsTree) {
    TForm1& w = start();
    addEntry("Fenêtre");
    {
        const DirectoryLock held(amis);
        app.boxes().expectError(QStringLiteral("Le dossier %1 est verrouillé par un autre "
                                               "programme : rien n'a été enregistré.")
                                    .arg(q(folder.path().string())));
        app.action("Sauver1")->trigger();
    }
    EXPECT_EQ(app.shape(), "A .A1 B Fen\xEAtre");
    EXPECT_TRUE(w.ChangedInWindow());
    app.action("Sauver1")->trigger();
    EXPECT_EQ(ReadFileBytes(amis), kWindowsVersion);
}

// While the user types into an entry, nothing is loaded under the fields; once the typing is
// given up ("Annuler"), the other program's save comes in.
TEST_F(OtherWriters, NothingIsLoadedWhileTheUserEditsAnEntry) {
    TForm1& w = start();
    app.clickNode("B");
    app.type("Edit3", "9");
    importCard();
    QTest::qWait(3 * PairWatcher::kQuietMs);
    EXPECT_EQ(w.statusPanelText(1), "3 items");
    EXPECT_EQ(app.control<QLineEdit>("Edit3")->text(), "9");
    app.click("b_ann");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.statusPanelText(1) == "4 items"; }, kReloadWaitMs));
    EXPECT_EQ(app.control<QLineEdit>("itemname")->text(), "B");
}

// A pair that another program deleted holds nobody's work: the close writes it again.
TEST_F(OtherWriters, APairDeletedMeanwhileIsWrittenAgainAtTheClose) {
    TForm1& w = start();
    std::filesystem::remove(amis);
    std::filesystem::remove(RecordFilePath(amis));
    app.boxes().expectQuestion("Quitter Kalepo ???", Answer::Yes);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(ReadFileBytes(amis), "A\r\n\tA1\r\nB\r\n");
    EXPECT_EQ(check(amis), "3 items\n");
}

} // namespace
} // namespace kalepo
