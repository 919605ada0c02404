// export-vcard --split: one file per card, named after its UID, in a folder that appears whole or
// not at all.

#include "directory/directory_error.h"
#include "directory/directory_file.h"
#include "directory/file_io.h"
#include "tests/directory/tree_builder.h"
#include "tests/support/temp_folder.h"
#include "tests/vcard/sample_trees.h"
#include "vcard/vcard_export.h"
#include "vcard/vcard_files.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kalepo::vcard {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

class SplitExport : public ::testing::Test {
protected:
    void SetUp() override { SaveDirectory(AwkwardTree(), folder.file("d.kxt")); }
    ~SplitExport() override { fileio::SetFaultInjector(nullptr); }

    // The names in the folder that holds the pair, but the pair's own.
    std::set<std::string> madeBeside() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            if (name != "d.kxt" && name != "d.kxd" && name != "vide")
                names.insert(name);
        }
        return names;
    }
    std::string split() const { return folder.file("contacts"); }
    TempFolder folder;
};

TEST_F(SplitExport, WritesEachCardAsUidDotVcf) {
    ExportDirectoryToFolder(folder.file("d.kxt"), split());
    std::map<std::string, std::string> expected;
    ForEachExportedCard(AwkwardTree(), [&](std::string_view uid, std::string_view card) {
        expected.emplace(std::string(uid) + ".vcf", card);
    });
    std::map<std::string, std::string> written;
    for (const auto& entry : fs::directory_iterator(split()))
        written.emplace(entry.path().filename().string(), ReadFileBytes(entry.path().string()));
    EXPECT_EQ(written, expected);
    EXPECT_EQ(madeBeside(), std::set<std::string>{"contacts"});
}

// An empty folder is taken; anything else there is left alone and refused before any work.
TEST_F(SplitExport, TakesOnlyAnEmptyFolder) {
    fs::create_directory(split());
    ExportDirectoryToFolder(folder.file("d.kxt"), split());
    EXPECT_FALSE(fs::is_empty(split()));

    const std::string again = folder.file("again");
    fs::create_directory(again);
    WriteFileBytes(again + "/autre.vcf", "x");
    try {
        ExportDirectoryToFolder(folder.file("d.kxt"), again);
        ADD_FAILURE();
    } catch (const DirectoryError& error) {
        EXPECT_EQ(error.what(), "Le dossier " + again + " n'est pas vide");
    }
    EXPECT_EQ(ReadFileBytes(again + "/autre.vcf"), "x");

    WriteFileBytes(folder.file("fichier"), "y");
    try {
        ExportDirectoryToFolder(folder.file("d.kxt"), folder.file("fichier"));
        ADD_FAILURE();
    } catch (const DirectoryError& error) {
        EXPECT_EQ(error.what(), "Impossible de créer le dossier " + folder.file("fichier"));
    }
    EXPECT_EQ(ReadFileBytes(folder.file("fichier")), "y");
}

// A failure at any step (the disk full at the fifth card, the flush, the last rename) leaves no
// folder and no half-written one beside it.
TEST_F(SplitExport, AFailureLeavesNothing) {
    struct Fault {
        fileio::Operation operation;
        int after; // operations of that kind let through first
        int error;
        std::string text;
    };
    for (const Fault& fault :
         {Fault{fileio::Operation::Write, 4, ENOSPC, "Disque plein"},
          Fault{fileio::Operation::Open, 2, EACCES, "Impossible de créer le dossier " + split()},
          Fault{fileio::Operation::Flush, 0, EIO, ""},
          Fault{fileio::Operation::Replace, 0, EACCES,
                "Impossible de créer le dossier " + split()}}) {
        int seen = 0;
        fileio::SetFaultInjector([&](fileio::Operation operation, const std::string&) {
            return operation == fault.operation && seen++ >= fault.after ? fault.error : 0;
        });
        try {
            ExportDirectoryToFolder(folder.file("d.kxt"), split());
            ADD_FAILURE() << static_cast<int>(fault.operation);
        } catch (const DirectoryError& error) {
            if (!fault.text.empty()) {
                EXPECT_EQ(error.what(), fault.text);
            }
        }
        fileio::SetFaultInjector(nullptr);
        EXPECT_EQ(madeBeside(), std::set<std::string>{}) << static_cast<int>(fault.operation);
    }
}

// Many more cards than the writer takes at a time: the files are written while the next cards are
// made, and a failure far into the folder stops the cards still being made and leaves nothing.
TEST_F(SplitExport, ManyCardsAllWrittenOrNoneLeft) {
    std::string outline;
    for (int i = 0; i < 3000; ++i)
        outline +=
            (i % 3 == 0 ? "" : "\t") + std::string("Entr\xE9") + "e " + std::to_string(i) + "\n";
    const DirectoryTree tree = testing::MakeTree(outline);
    SaveDirectory(tree, folder.file("d.kxt"));

    ExportDirectoryToFolder(folder.file("d.kxt"), split());
    std::map<std::string, std::string> expected;
    ForEachExportedCard(tree, [&](std::string_view uid, std::string_view card) {
        expected.emplace(std::string(uid) + ".vcf", card);
    });
    std::map<std::string, std::string> written;
    for (const auto& entry : fs::directory_iterator(split()))
        written.emplace(entry.path().filename().string(), ReadFileBytes(entry.path().string()));
    EXPECT_EQ(written.size(), 3000u);
    EXPECT_EQ(written, expected);

    fs::remove_all(split());
    int writes = 0;
    fileio::SetFaultInjector([&](fileio::Operation operation, const std::string&) {
        return operation == fileio::Operation::Write && writes++ >= 1700 ? ENOSPC : 0;
    });
    EXPECT_THROW(ExportDirectoryToFolder(folder.file("d.kxt"), split()), DirectoryError);
    fileio::SetFaultInjector(nullptr);
    EXPECT_EQ(madeBeside(), std::set<std::string>{});
}

// The id of a process that has ended.
pid_t EndedProcessId() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// What runs towards the place left when they were killed goes before the export; whatever only
// looks alike, or is still held by a live writer, stays.
TEST_F(SplitExport, RemovesOnlyTheWorkFoldersOfKilledRunsForThePlace) {
    const std::string ended = std::to_string(EndedProcessId());
    const std::string self = std::to_string(::getpid());
    auto folderWithACard = [&](const std::string& name) {
        fs::create_directory(folder.file(name));
        WriteFileBytes(folder.file(name) + "/carte.vcf", "x");
    };
    folderWithACard(".contacts.kalepo-split-" + ended + "-0");
    // This process's own id on a folder it does not hold: a killed run's whose id came round.
    folderWithACard(".contacts.kalepo-split-" + self + "-900");
    const std::string heldByAWriter = ".contacts.kalepo-split-" + self + "-901";
    const std::string link = ".contacts.kalepo-split-" + ended + "-2";
    const std::set<std::string> kept = {heldByAWriter,
                                        ".contacts.kalepo-split-1-0", // its writer still runs
                                        ".autres.kalepo-split-" + ended + "-0", // another place's
                                        // Not a work folder's name.
                                        ".contacts.kalepo-split-" + ended + "-0.old",
                                        ".contacts.kalepo-split--" + ended + "-0", link, "cible"};
    for (const std::string& name : kept) {
        if (name != link)
            folderWithACard(name);
    }
    fs::create_directory_symlink("cible", folder.file(link));
    const int held = ::open(folder.file(heldByAWriter).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    ExportDirectoryToFolder(folder.file("d.kxt"), split());
    ::close(held);
    std::set<std::string> expected = kept;
    expected.insert("contacts");
    EXPECT_EQ(madeBeside(), expected);
    EXPECT_EQ(ReadFileBytes(folder.file("cible/carte.vcf")), "x");
}

// A stop asked at any of the export's asks, the last one after the flush included, leaves no
// folder and no work folder; once no ask stops it, the export is whole.
TEST_F(SplitExport, AStopAtAnyAskLeavesNothing) {
    for (int stopAt = 1;; ++stopAt) {
        int asks = 0;
        try {
            ExportDirectoryToFolder(folder.file("d.kxt"), split(),
                                    [&](std::size_t, std::size_t) { return ++asks < stopAt; });
        } catch (const Cancelled&) {
            EXPECT_EQ(madeBeside(), std::set<std::string>{}) << stopAt;
            continue;
        }
        EXPECT_GE(stopAt, 3) << "asked too few times to be stopped before the rename";
        EXPECT_EQ(madeBeside(), std::set<std::string>{"contacts"});
        break;
    }
}

} // namespace
} // namespace kalepo::vcard
