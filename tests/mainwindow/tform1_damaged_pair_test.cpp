// A pair that another program removed, emptied or cut short, or that the window could read only
// in part: the window's close and its automatic saves never lose what either side holds.

#include "directory/file_io.h"
#include "started_window.h"

#include <QLineEdit>
#include <QTreeView>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

namespace kalepo {
namespace {

using testing::ReadFileBytes;
using testing::StartedWindow;
using testing::TempFolder;
using testing::WriteFileBytes;

namespace fs = std::filesystem;

class DamagedPair : public ::testing::Test {
protected:
    // "amis" with a mail address in every entry.
    void SetUp() override {
        outline = folder.file("amis.kxt");
        records = folder.file("amis.kxd");
        DirectoryTree tree = ParseOutline("Anne\n\tBruno\nChloe");
        for (long long i = 0; i < static_cast<long long>(tree.EntryCount()); ++i) {
            auto record = std::make_unique<EntryRecord>();
            record->Mail.assign(tree.NodeAtIndex(i)->title() + "@x.fr");
            tree.SetRecord(tree.NodeAtIndex(i), std::move(record));
        }
        SaveDirectory(tree, outline);
        wholeOutline = ReadFileBytes(outline);
        wholeRecords = ReadFileBytes(records);
        app.writeIni("[Last File]\r\n1=" + outline + "\r\n");
    }

    bool quit() {
        app.boxes().expectQuestion("Quitter Kalepo ???", Answer::Yes);
        return app.window().close();
    }

    // The side pair the close kept the former files in, if any.
    std::vector<std::string> keptOutlines() {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            if (entry.path().filename().string().starts_with("amis (conservé "))
                found.push_back(entry.path().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    void expectWholePairBack() {
        EXPECT_EQ(ReadFileBytes(outline), wholeOutline);
        EXPECT_EQ(ReadFileBytes(records), wholeRecords);
    }

    TempFolder folder;
    StartedWindow app{folder};
    std::string outline;
    std::string records;
    std::string wholeOutline;
    std::string wholeRecords;
};

struct Damage {
    const char* name;
    std::function<void(const std::string& outline, const std::string& records)> make;
    // The files left by the damage, kept beside: ".kxt", ".kxd".
    std::vector<std::string> kept;
};

void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}

class DamagedFromOutside : public DamagedPair, public ::testing::WithParamInterface<Damage> {};

// Nothing changed in the window; another program damages the pair; "Quitter", "Oui": the window
// writes its whole tree back, and what the other program left is kept beside it.
TEST_P(DamagedFromOutside, TheCloseWritesTheWindowsTreeAndKeepsWhatWasThere) {
    app.start();
    ASSERT_EQ(app.shape(), "Anne .Bruno Chloe");
    GetParam().make(outline, records);
    const std::string leftOutline = fs::exists(outline) ? ReadFileBytes(outline) : "";
    const std::string leftRecords = fs::exists(records) ? ReadFileBytes(records) : "";
    // The watcher's look at the damaged pair cannot reload it, and says so.
    app.window().PairMayHaveChanged();
    EXPECT_TRUE(app.window().statusPanelText(0).startsWith("Rechargement impossible : "))
        << app.window().statusPanelText(0).toStdString();

    EXPECT_TRUE(quit());
    expectWholePairBack();
    const auto kept = keptOutlines();
    ASSERT_EQ(kept.size(), GetParam().kept.size());
    for (const std::string& file : kept) {
        if (file.ends_with(".kxt"))
            EXPECT_EQ(ReadFileBytes(file), leftOutline);
        else
            EXPECT_EQ(ReadFileBytes(file), leftRecords);
    }
    EXPECT_TRUE(app.window().statusPanelText(0).startsWith(
        QStringLiteral("Fichiers précédents conservés sous amis (conservé ")));
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedFromOutside,
    ::testing::Values(
        Damage{"RecordFileRemoved",
               [](const std::string&, const std::string& r) { fs::remove(r); },
               {".kxt"}},
        Damage{"RecordFileEmptied",
               [](const std::string&, const std::string& r) { WriteFileBytes(r, ""); },
               {".kxd", ".kxt"}},
        Damage{"RecordFileCutShort",
               [](const std::string&, const std::string& r) {
                   WriteFileBytes(r, ReadFileBytes(r).substr(0, 758));
               },
               {".kxd", ".kxt"}},
        Damage{"OutlineRemoved",
               [](const std::string& o, const std::string&) { fs::remove(o); },
               {".kxd"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A pair whose outline stops at a zero byte loads in part, says so, and the close keeps the files
// whole beside the tree it writes: the titles after the zero byte are still there.
TEST_F(DamagedPair, APairReadInPartIsKeptBeforeTheFirstWriteOverIt) {
    std::string damaged = wholeOutline;
    damaged.insert(damaged.find("\tBruno"), 1, '\0');
    WriteFileBytes(outline, damaged);
    app.start();
    EXPECT_EQ(app.shape(), "Anne");
    EXPECT_EQ(app.window().statusPanelText(0),
              QStringLiteral("Lu en partie : Le texte de amis.kxt s'arrête à un octet nul "
                             "(position 6) : 16 octets ignorés"));

    EXPECT_TRUE(quit());
    EXPECT_EQ(ReadFileBytes(outline), "Anne\r\n");
    const auto kept = keptOutlines();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(ReadFileBytes(kept[0]), wholeRecords); // ".kxd" sorts first
    EXPECT_EQ(ReadFileBytes(kept[1]), damaged);
}

// Once kept, the pair is the window's: later saves write over it without another copy.
TEST_F(DamagedPair, APairReadInPartIsKeptOnceOnly) {
    WriteFileBytes(outline, wholeOutline + std::string(1, '\0'));
    app.start();
    app.action("Sauver1")->trigger();
    EXPECT_EQ(keptOutlines().size(), 2u);
    app.action("Sauver1")->trigger();
    EXPECT_TRUE(quit());
    EXPECT_EQ(keptOutlines().size(), 2u);
    expectWholePairBack();
}

// The fingerprint a load leaves for later is taken away from the window's thread.
TEST_F(DamagedPair, TheLoadsFingerprintIsReadOffTheWindowsThread) {
    std::mutex mutex;
    std::set<std::thread::id> readers;
    fileio::SetFaultInjector([&](fileio::Operation operation, const std::string& path) {
        if (operation == fileio::Operation::Open && path == records) {
            const std::lock_guard lock(mutex);
            readers.insert(std::this_thread::get_id());
        }
        return 0;
    });
    // Files older than the clock's tick: the load then leaves their bytes for later.
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    fs::last_write_time(outline, old);
    fs::last_write_time(records, old);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    app.start();
    QTest::qWait(1500);
    fileio::SetFaultInjector(nullptr);
    const std::lock_guard lock(mutex);
    EXPECT_GE(readers.size(), 2u) << "the bytes were read on the window's thread";
    // The window still sees the pair as its own: a close writes nothing.
    const auto before = fs::last_write_time(records);
    EXPECT_TRUE(quit());
    EXPECT_EQ(fs::last_write_time(records), before);
}

// A file handed over by a second copy while a title is edited in place: the rename is kept, as
// Return keeps it, and saved with the directory before the other is loaded.
TEST_F(DamagedPair, AHandedOverFileEndsARenameInPlaceAsReturnDoes) {
    const std::string other = folder.file("travail.kxt");
    SaveDirectory(ParseOutline("T"), other);
    app.start();
    auto* tree = app.control<QTreeView>("treev");
    app.clickNode("Chloe");
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F2);
    auto* editor = tree->findChild<QLineEdit*>("titleEditor");
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Claire");
    app.window().OpenDirectoryFile(QString::fromStdString(other));
    EXPECT_EQ(app.shape(), "T");
    EXPECT_EQ(ReadFileBytes(outline), "Anne\r\n\tBruno\r\nClaire\r\n");
}

} // namespace
} // namespace kalepo
