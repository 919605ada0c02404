// The window with names and settings that people do end up with: stored placements no screen
// can show, named pipes for the last directory and the settings file, a name ending in ".kxd",
// a disk that fills up during an automatic save, and memory that runs out while adding an entry.

#include "directory/file_io.h"
#include "platform/ini_profile.h"
#include "started_window.h"
#include "tests/support/failing_allocation.h"
#include "tests/support/odd_files.h"

#include <QScreen>

#include <cerrno>
#include <filesystem>

namespace kalepo {
namespace {

using testing::EndsWithoutWaitingOn;
using testing::FolderContents;
using testing::MakeFifo;
using testing::ReadFileBytes;
using testing::StartedWindow;
using testing::TempFolder;

// Converts a path or message built as std::string for comparison with Qt strings, taking the bytes
// as UTF-8.
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// folder is declared before app so that it exists when app is built from it; every test gets a
// fresh folder and window.
class OddSettings : public ::testing::Test {
protected:
    // Writes an outline with an empty record for each entry and returns the outline's path; the
    // save also leaves amis.kxd beside amis.kxt, which the record-file pipe test replaces.
    std::string pair(const std::string& name, std::string_view outline) {
        const std::string path = folder.file(name);
        DirectoryTree tree = ParseOutline(outline);
        for (long long i = 0; i < static_cast<long long>(tree.EntryCount()); ++i)
            tree.SetRecord(tree.NodeAtIndex(i), std::make_unique<EntryRecord>());
        SaveDirectory(tree, path);
        return path;
    }
    TForm1& startWith(const std::string& lastFile) {
        // The [Last File] key 1 names the pair the window opens at start.
        app.writeIni("[Last File]\r\n1=" + lastFile + "\r\n");
        return app.start();
    }
    // Queues the answer to the quit question before close() asks it, and returns whether the
    // window agreed to close.
    bool closeAnswering(Answer quit = Answer::Yes) {
        app.boxes().expectQuestion("Quitter Kalepo ???", quit);
        return app.window().close();
    }
    // Maps each file name in the folder to its bytes, with "fifo" for a named pipe; tests compare
    // snapshots to show that nothing was written.
    std::map<std::string, std::string> contents() { return FolderContents(folder.path().string()); }

    TempFolder folder;
    StartedWindow app{folder};
};

// ---- Stored placements ----

struct PosCase {
    const char* name;
    const char* pos;
    bool keepsItsPlace; // the stored left and top are kept
};

void PrintTo(const PosCase& c, std::ostream* os) {
    *os << c.name;
}

class OddPlacement : public OddSettings, public ::testing::WithParamInterface<PosCase> {};

TEST_P(OddPlacement, OpensOnTheScreenAndWritesBackWhereItReallyWas) {
    // Only a [Pos] section is written, so the window starts with no last file.
    app.writeIni(std::string("[Pos]\r\n") + GetParam().pos);
    TForm1& w = app.start();
    ASSERT_TRUE(w.isVisible());
    const QRect area = w.screen()->availableGeometry();
    // No larger than the screen (unless the minimum is), never below the minimum.
    EXPECT_LE(w.width(), std::max(area.width(), w.minimumWidth()));
    EXPECT_LE(w.height(), std::max(area.height(), w.minimumHeight()));
    EXPECT_GE(w.width(), w.minimumWidth());
    EXPECT_GE(w.height(), w.minimumHeight());
    // Its top edge can be grabbed.
    EXPECT_TRUE(area.intersects(QRect(w.pos(), QSize(std::min(w.width(), 100), 30))))
        << w.pos().x() << "," << w.pos().y();
    // The stored left and top are read from the settings file before the close rewrites it.
    if (GetParam().keepsItsPlace) {
        IniProfile ini(q(app.iniPath()));
        EXPECT_EQ(w.pos(), QPoint(ini.readInt("Pos", "left"), ini.readInt("Pos", "top")));
    }

    const QRect opened(w.pos(), w.size());
    ASSERT_TRUE(closeAnswering());
    IniProfile written(q(app.iniPath()));
    // The width and height keys hold the right and bottom edges, left+width and top+height, which
    // QRect's inclusive bottom-right takes minus one; e.g. left 20 and width 70020 give a width of
    // 70000.
    const QRect stored(
        QPoint(written.readInt("Pos", "left"), written.readInt("Pos", "top")),
        QPoint(written.readInt("Pos", "width") - 1, written.readInt("Pos", "height") - 1));
    // Whatever the window was shrunk or moved to at start is exactly what the close writes back.
    EXPECT_EQ(stored, opened);

    // And the next start opens just there.
    app.destroy();
    // The restart reads the settings the close just wrote.
    TForm1& next = app.start();
    EXPECT_EQ(QRect(next.pos(), next.size()), opened);
}

// Huge and HugeFromAPlace describe the same 70000-by-70000 size at two places; Inverted has its
// right edge (100) left of its left (300); the cases with the smallest 32-bit values lose their
// place.
INSTANTIATE_TEST_SUITE_P(
    Cases, OddPlacement,
    ::testing::Values(
        PosCase{"Huge", "left=0\r\ntop=0\r\nwidth=70000\r\nheight=70000\r\n", true},
        PosCase{"LargestInteger", "left=0\r\ntop=0\r\nwidth=2147483647\r\nheight=2147483647\r\n",
                true},
        PosCase{"HugeFromAPlace", "left=20\r\ntop=10\r\nwidth=70020\r\nheight=70010\r\n", true},
        PosCase{"Inverted", "left=300\r\ntop=200\r\nwidth=100\r\nheight=50\r\n", true},
        PosCase{"SmallestLeft", "left=-2147483648\r\ntop=100\r\nwidth=800\r\nheight=700\r\n",
                false},
        PosCase{"SmallestTopHugeSize",
                "left=0\r\ntop=-2147483648\r\nwidth=2147483647\r\nheight=2147483647\r\n", false},
        // The four values sum to 0 as 32-bit integers: nothing restored, centred.
        PosCase{"AllSmallest",
                "left=-2147483648\r\ntop=-2147483648\r\nwidth=-2147483648\r\n"
                "height=-2147483648\r\n",
                false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Named pipes where files should be ----

TEST_F(OddSettings, ANamedPipeAsTheLastFileIsRefusedAtOnce) {
    const std::string tube = folder.file("tube.kxt");
    MakeFifo(tube);
    app.writeIni("[Last File]\r\n1=" + tube + "\r\n");
    app.boxes().expectError(q("Impossible d'ouvrir le fichier " + tube + "."));
    // The start must end without waiting on the pipe, which has no writer; the error box is
    // expected first.
    EXPECT_TRUE(EndsWithoutWaitingOn({tube}, [&] { app.start(); }));
    TForm1& w = app.window();
    EXPECT_TRUE(w.isVisible());
    // After the refusal the window holds no file: plain title and "&Sauver" disabled.
    EXPECT_TRUE(w.CurrentFile.isEmpty());
    EXPECT_EQ(w.windowTitle(), "Kalepo");
    EXPECT_FALSE(app.action("Sauver1")->isEnabled());
    EXPECT_TRUE(closeAnswering());
    // The pipe is left in place, and the close does not replace it.
    EXPECT_EQ(contents().at("tube.kxt"), "fifo");
}

TEST_F(OddSettings, ANamedPipeAsTheLastRecordFileIsRefusedAtOnce) {
    const std::string amis = pair("amis.kxt", "A\nB");
    // The record file that pair wrote is swapped for a named pipe, which leaves a readable outline
    // with an unreadable record file.
    std::filesystem::remove(folder.file("amis.kxd"));
    MakeFifo(folder.file("amis.kxd"));
    app.writeIni("[Last File]\r\n1=" + amis + "\r\n");
    app.boxes().expectError("Accès au fichier refusé.");
    EXPECT_TRUE(EndsWithoutWaitingOn({folder.file("amis.kxd")}, [&] { app.start(); }));
    // The outline is not loaded either: the tree is empty and no file is current.
    EXPECT_EQ(app.window().model().tree().EntryCount(), 0u);
    EXPECT_TRUE(app.window().CurrentFile.isEmpty());
}

TEST_F(OddSettings, ANamedPipeAsTheSettingsFileReadsAsNoneAndCannotBeWritten) {
    MakeFifo(app.iniPath());
    EXPECT_TRUE(EndsWithoutWaitingOn({app.iniPath()}, [&] { app.start(); }));
    TForm1& w = app.window();
    // Read as no settings, the pipe leaves the defaults, among them COM31 checked.
    EXPECT_TRUE(app.action("COM31")->isChecked());
    EXPECT_TRUE(w.CurrentFile.isEmpty());
    app.boxes().expectQuestion("Quitter Kalepo ???", Answer::Yes);
    app.boxes().expectError(q("Impossible d'écrire dans " + app.iniPath() + "."));
    bool closed = true;
    EXPECT_TRUE(EndsWithoutWaitingOn({app.iniPath()}, [&] { closed = w.close(); }));
    // Settings that cannot be written make close() refuse, so the window stays open.
    EXPECT_FALSE(closed);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(contents().at("kalepo.ini"), "fifo");
}

// ---- A name ending in ".kxd": the record file would be the outline itself ----

TEST_F(OddSettings, ChargerOfARecordFileIsRefusedAndKeepsTheDirectory) {
    const std::string amis = pair("amis.kxt", "A\nB");
    TForm1& w = startWith(amis);
    const auto before = contents();
    // The open dialog returns amis.kxd, the record file of the open pair.
    app.boxes().expectOpen(q(folder.file("amis.kxd")));
    app.boxes().expectError("Nom de fichier incorrect.");
    app.action("Charger1")->trigger();
    // The directory, current file and title stay as they were, and no file changes.
    EXPECT_EQ(app.shape(), "A B");
    EXPECT_EQ(w.CurrentFile, q(amis));
    EXPECT_EQ(w.windowTitle(), "Kalepo  - amis.kxt");
    EXPECT_EQ(contents(), before);
}

TEST_F(OddSettings, SaveAsOverTheRecordFileIsRefusedAndNamesTheChosenFile) {
    const std::string amis = pair("amis.kxt", "A\nB");
    TForm1& w = startWith(amis);
    const auto before = contents();
    app.boxes().expectSave(q(folder.file("amis.kxd")));
    app.boxes().expectError("Nom de fichier incorrect.");
    app.action("Sauversous1")->trigger();
    // As for every failed "Sau&ver sous", the chosen file is already the current one.
    EXPECT_EQ(w.CurrentFile, q(folder.file("amis.kxd")));
    EXPECT_EQ(w.windowTitle(), "Kalepo  - amis.kxd");
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(app.shape(), "A B");
}

TEST_F(OddSettings, AFailedSaveAsNamesTheChosenFile) {
    const std::string amis = pair("amis.kxt", "A");
    TForm1& w = startWith(amis);
    // A file in a subfolder that does not exist, so creating it fails.
    const std::string nowhere = folder.file("absent/copie.kxt");
    app.boxes().expectSave(q(nowhere));
    app.boxes().expectError(q("Impossible de créer le fichier " + nowhere + "."));
    app.action("Sauversous1")->trigger();
    // As with a record-file name, the failed name becomes current and "&Sauver" is enabled to
    // retry.
    EXPECT_EQ(w.CurrentFile, q(nowhere));
    EXPECT_EQ(w.windowTitle(), "Kalepo  - copie.kxt");
    EXPECT_TRUE(app.action("Sauver1")->isEnabled());
}

// ---- A disk that fills up during the automatic save ----

class FullDisk {
public:
    // While the object lives, every Write operation fails with ENOSPC and every other operation
    // gets 0; the destructor removes the injector, and copying is deleted so only one object
    // removes it.
    FullDisk() {
        fileio::SetFaultInjector([](fileio::Operation op, const std::string&) {
            return op == fileio::Operation::Write ? ENOSPC : 0;
        });
    }
    ~FullDisk() { fileio::SetFaultInjector(nullptr); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};

TEST_F(OddSettings, AFailedAutomaticSaveInChargerLoadsNothing) {
    const std::string amis = pair("amis.kxt", "A\nB");
    pair("travail.kxt", "T");
    TForm1& w = startWith(amis);
    // raz, then typing a name and BitBtn1, adds entry C, an unsaved change that the command must
    // save first.
    app.click("raz");
    app.type("itemname", "C");
    app.click("BitBtn1");
    // The snapshot is taken after the change, which is not yet on disk.
    const auto before = contents();
    {
        // The full disk lasts only for this block, so later checks and the close write normally.
        FullDisk full;
        // No open dialog: the command stops at the failed save.
        app.boxes().expectError("Disque plein.");
        app.action("Charger1")->trigger();
    }
    // The unsaved entry is still in the tree and counted in the status bar, and no file changed.
    EXPECT_EQ(app.shape(), "A B C");
    EXPECT_EQ(w.CurrentFile, q(amis));
    EXPECT_EQ(w.windowTitle(), "Kalepo  - amis.kxt");
    EXPECT_EQ(w.statusPanelText(1), "3 items");
    EXPECT_EQ(contents(), before);
}

TEST_F(OddSettings, AFailedAutomaticSaveInNouveauEmptiesNothing) {
    const std::string amis = pair("amis.kxt", "A\nB");
    TForm1& w = startWith(amis);
    app.click("raz");
    app.type("itemname", "C");
    app.click("BitBtn1");
    const auto before = contents();
    {
        FullDisk full;
        // The question is answered yes, so the failure comes from the automatic save, not from a
        // refusal.
        app.boxes().expectQuestion("Commencer un nouveau fichier ?", Answer::Yes);
        app.boxes().expectError("Disque plein.");
        app.action("Nouveau1")->trigger();
    }
    EXPECT_EQ(app.shape(), "A B C");
    EXPECT_EQ(w.CurrentFile, q(amis));
    EXPECT_EQ(w.windowTitle(), "Kalepo  - amis.kxt");
    EXPECT_EQ(w.statusPanelText(1), "3 items");
    EXPECT_EQ(contents(), before);
    // With room on the disk again the directory is saved whole.
    app.boxes().expectQuestion("Commencer un nouveau fichier ?", Answer::Yes);
    app.action("Nouveau1")->trigger();
    // The retry writes all three entries, CRLF-terminated, before emptying the tree.
    EXPECT_EQ(ReadFileBytes(amis), "A\r\nB\r\nC\r\n");
    EXPECT_EQ(app.shape(), "");
}

// ---- Memory that runs out while adding an entry ----

class AddWithoutMemory : public OddSettings, public ::testing::WithParamInterface<const char*> {};

TEST_P(AddWithoutMemory, ShowsTheTextAndLosesNothing) {
    const std::string amis = pair("amis.kxt", "A\nB");
    TForm1& w = startWith(amis);
    // With A selected, BitBtn1 adds Nouveau at the end and BitBtn2 adds it under A, as the retry's
    // check expects.
    app.clickNode("A");
    app.click("raz");
    app.type("itemname", "Nouveau");
    app.type("Edit1", "01 23");
    {
        // The new entry's record cannot be had.
        const auto failing = testing::FailingAllocation::OfSize(sizeof(EntryRecord));
        app.boxes().expectError("Mémoire insuffisante.");
        app.click(GetParam());
    }
    // Nothing was added: the tree and the count are unchanged.
    EXPECT_EQ(app.shape(), "A B");
    EXPECT_EQ(w.statusPanelText(1), "2 items");
    // What was typed is still there, in create mode, to try again.
    EXPECT_EQ(app.control<QLineEdit>("itemname")->text(), "Nouveau");
    EXPECT_EQ(app.control<QLineEdit>("Edit1")->text(), "01 23");
    EXPECT_TRUE(app.control("BitBtn1")->isEnabled());
    // Outside the block memory is available again, and the same click succeeds with the fields as
    // typed.
    app.click(GetParam());
    EXPECT_EQ(app.shape(), std::string(GetParam()) == "BitBtn1" ? "A B Nouveau" : "A .Nouveau B");
    EXPECT_TRUE(w.isVisible());
}

// Both add buttons are tried; each case is named by its parameter's index.
INSTANTIATE_TEST_SUITE_P(Buttons, AddWithoutMemory, ::testing::Values("BitBtn1", "BitBtn2"));

} // namespace
} // namespace kalepo
