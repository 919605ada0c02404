// Several programs at one pair, as real processes: imports that run together, an import stopped
// in its terminal while it holds the folder, and readers running while imports save. Nothing an
// import reports as added is ever lost, and no reader sees one save's titles beside another
// save's records.

#include "directory/directory_error.h"
#include "directory/directory_file.h"
#include "directory/folder_lock.h"
#include "tests/support/cli_run.h"
#include "tests/support/temp_folder.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kalepo {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

using testing::CliRun;

// `count` cards "Carte first" ... filed under the group "A", each with its number as private
// telephone: an entry's title and its record tell whether they belong together.
std::string Cards(int first, int count) {
    std::string text;
    for (int k = first; k < first + count; ++k) {
        const std::string n = std::to_string(k);
        text += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Carte " + n + "\r\nTEL;TYPE=home:" + n +
                "\r\nCATEGORIES:A\r\nEND:VCARD\r\n";
    }
    return text;
}

class SeveralWriters : public ::testing::Test {
protected:
    void SetUp() override {
        // The group the cards go into comes first, so every import moves the records of the
        // entries after it: a reader pairing one save's outline with another's records would
        // see titles beside the wrong numbers, or run out of records.
        DirectoryTree tree;
        auto record = [](std::string_view tel) {
            auto r = std::make_unique<EntryRecord>();
            r->TelPrive.assign(tel);
            return r;
        };
        tree.AddChildEntry(nullptr, "A", record("A"));
        DirectoryNode* z = tree.AddChildEntry(nullptr, "Z", record("Z"));
        for (int i = 0; i < 20000; ++i)
            tree.AddChildEntry(z, "Z" + std::to_string(i), record("Z" + std::to_string(i)));
        SaveDirectory(tree, outline);
    }

    CliRun cli(const std::string& arguments) {
        return testing::RunCli(KALEPO_CLI, arguments, output);
    }

    std::string cardFile(const std::string& name, int first, int count) {
        const std::string path = output.file(name);
        WriteFileBytes(path, Cards(first, count));
        return path;
    }

    // Whether some program holds the folder's lock for saving (a reader's lock is refused).
    bool folderHeld() {
        const int fd = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
        const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return held;
    }

    TempFolder folder;
    TempFolder output; // card files and the tool's output, apart from the pair's folder
    std::string outline = folder.file("d.kxt");
};

// Every entry's record is its own: "Carte 12" holds 12, "Z3" holds Z3.
void ExpectEveryEntryWithItsOwnRecord(const DirectoryTree& tree) {
    for (const DirectoryNode* node = tree.EntryCount() ? tree.topLevel(0) : nullptr; node;
         node = DirectoryTree::NextInOrder(node)) {
        const std::string& title = node->title();
        const std::string expected = title.rfind("Carte ", 0) == 0 ? title.substr(6) : title;
        ASSERT_EQ(node->record().TelPrive.text(), expected) << "entry " << title;
    }
}

TEST_F(SeveralWriters, AnImportStoppedWhileItHoldsTheFolderMakesTheNextOneFailCleanly) {
    const std::string big = cardFile("grand.vcf", 0, 60000);
    const std::string small = cardFile("petit.vcf", 100000, 1);
    const std::string out = output.file("grand.out");
    pid_t first = 0;
    const std::string cliPath = KALEPO_CLI;
    std::vector<std::string> args = {cliPath, "import-vcard", big, outline};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_EQ(posix_spawn(&first, cliPath.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Stopped as Ctrl-Z stops it, while it holds the folder between its load and its save.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!folderHeld() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ::kill(first, SIGSTOP);
    ASSERT_TRUE(folderHeld()) << "the first import was not caught holding the folder";

    const auto start = std::chrono::steady_clock::now();
    const CliRun second = cli("import-vcard " + small + " " + outline);
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err, FolderBusyText(folder.path().string(), LockPurpose::Saving) + ".\n");
    EXPECT_GE(std::chrono::steady_clock::now() - start, kFolderLockWait);

    ::kill(first, SIGCONT);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFileBytes(out), "60000 fiches ajoutées\n");

    // The first import's cards are all there; the second said it added nothing, and added
    // nothing. Run again, it adds its card beside them.
    EXPECT_EQ(cli("check " + outline).out, "80002 items\n");
    EXPECT_EQ(cli("import-vcard " + small + " " + outline).status, 0);
    EXPECT_EQ(cli("check " + outline).out, "80003 items\n");
    ExpectEveryEntryWithItsOwnRecord(LoadDirectory(outline));
}

// A reader never waits for ever either: held longer than anyone waits, the folder makes every
// command give up with the folder named and exit status 1, writing nothing.
TEST_F(SeveralWriters, EveryCommandGivesUpOnAFolderHeldForTooLong) {
    const std::string before = ReadFileBytes(outline);
    const DirectoryLock held(outline);
    const std::string busy = FolderBusyText(folder.path().string(), LockPurpose::Reading) + ".\n";
    for (const std::string& command :
         {"check " + outline, "dump " + outline, "export-vcard " + outline,
          "copy " + outline + " " + output.file("copie.kxt")}) {
        const CliRun run = cli(command);
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_EQ(run.out, "") << command;
        EXPECT_EQ(run.err, busy) << command;
    }
    EXPECT_FALSE(std::filesystem::exists(output.file("copie.kxt")));
    EXPECT_EQ(ReadFileBytes(outline), before);
}

TEST_F(SeveralWriters, ImportsRunningTogetherAllKeepTheirCards) {
    constexpr int kImports = 6;
    std::vector<std::thread> imports;
    std::vector<CliRun> runs(kImports);
    for (int i = 0; i < kImports; ++i) {
        const std::string cards = cardFile("c" + std::to_string(i) + ".vcf", i * 1000, 200);
        imports.emplace_back([&, i, cards] {
            const std::string out = output.file("o" + std::to_string(i));
            const int raw =
                std::system(("timeout 60 " + std::string(KALEPO_CLI) + " import-vcard " + cards +
                             " " + outline + " >" + out + " 2>&1")
                                .c_str());
            runs[static_cast<std::size_t>(i)] = {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
                                                 ReadFileBytes(out), ""};
        });
    }
    for (std::thread& t : imports)
        t.join();
    for (const CliRun& run : runs) {
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(run.out, "200 fiches ajoutées\n");
    }
    EXPECT_EQ(cli("check " + outline).out, std::to_string(20002 + kImports * 200) + " items\n");
}

// A reader in a loop (this process, through the library, and the tool's own check) while imports
// save again and again: every pair it reads is one that an import saved whole.
TEST_F(SeveralWriters, ReadersSeeOneSaveOrTheOtherNeverAMix) {
    constexpr int kImports = 40;
    for (int i = 0; i < kImports; ++i)
        cardFile("c" + std::to_string(i) + ".vcf", i * 10, 1 + i % 7);
    std::atomic<bool> done = false;
    std::atomic<int> failedImports = 0;
    std::thread importer([&] {
        for (int i = 0; i < kImports; ++i) {
            const std::string command = "timeout 60 " + std::string(KALEPO_CLI) + " import-vcard " +
                                        output.file("c" + std::to_string(i) + ".vcf") + " " +
                                        outline + " >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0)
                ++failedImports;
        }
        done = true;
    });
    int reads = 0;
    while (!done) {
        try {
            ExpectEveryEntryWithItsOwnRecord(LoadDirectory(outline, RecordAccess::ReadOnly));
        } catch (const DirectoryError& error) {
            ADD_FAILURE() << "read " << reads << ": " << error.what();
        }
        if (::testing::Test::HasFailure())
            break;
        if (++reads % 8 == 0) {
            const CliRun check = cli("check " + outline);
            EXPECT_EQ(check.status, 0) << check.err;
        }
    }
    importer.join();
    EXPECT_EQ(failedImports, 0);
    ExpectEveryEntryWithItsOwnRecord(LoadDirectory(outline));
}

} // namespace
} // namespace kalepo
