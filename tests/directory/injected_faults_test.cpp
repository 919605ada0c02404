// Failures that a test machine cannot produce on demand, injected into the file layer: a rename
// refused after the records were already put in place, a disk that fills up at any write, a
// flush or a read that fails. Every failed save leaves the former pair as it was, with no
// temporary file left behind; every failed load leaves nothing changed either.

#include "directory/directory_error.h"
#include "directory/directory_file.h"
#include "directory/file_io.h"
#include "directory/folder_lock.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_folder.h"
#include "tree_builder.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

namespace kalepo {
namespace {

using fileio::Operation;
using testing::FolderContents;
using testing::MakeTree;
using testing::TempFolder;

// Makes the `nth` call (from 1) of one operation fail with `error`, for the fixture's lifetime.
class InjectedFault {
public:
    InjectedFault(Operation operation, int nth, int error, std::string onPath = {}) {
        fileio::SetFaultInjector([=, this](Operation op, const std::string& path) {
            if (op != operation || (!onPath.empty() && path != onPath))
                return 0;
            return ++calls_ == nth ? error : 0;
        });
    }
    ~InjectedFault() { fileio::SetFaultInjector(nullptr); }
    InjectedFault(const InjectedFault&) = delete;
    InjectedFault& operator=(const InjectedFault&) = delete;

private:
    int calls_ = 0;
};

std::string SaveError(const DirectoryTree& tree, const std::string& path) {
    try {
        SaveDirectory(tree, path);
    } catch (const DirectoryError& e) {
        return e.what();
    }
    return "no error";
}

// A tree of more than two record batches, so that a write can fail in the middle of the records.
DirectoryTree BigTree() {
    std::string outline;
    for (int i = 0; i < 2100; ++i)
        outline += (i % 3 ? "\tEnfant " : "Parent ") + std::to_string(i) + "\n";
    return MakeTree(outline);
}

class FaultedSave : public ::testing::Test {
protected:
    TempFolder folder;
    std::string outline = folder.file("amis.kxt");
    void SetUp() override { SaveDirectory(MakeTree("Ancien\n\tEnfant"), outline); }
};

TEST_F(FaultedSave, ARefusedOutlineRenamePutsTheFormerRecordsBack) {
    const auto before = FolderContents(folder.path().string());
    {
        InjectedFault fault(Operation::Replace, 1, EACCES, outline);
        EXPECT_EQ(SaveError(BigTree(), outline), "Impossible de créer le fichier " + outline);
    }
    EXPECT_EQ(FolderContents(folder.path().string()), before);
}

TEST_F(FaultedSave, ARefusedOutlineRenameRemovesARecordFileThatWasNotThereBefore) {
    const std::string other = folder.file("neuf.kxt");
    const auto before = FolderContents(folder.path().string());
    {
        InjectedFault fault(Operation::Replace, 1, EIO, other);
        EXPECT_EQ(SaveError(BigTree(), other), "Impossible de créer le fichier " + other);
    }
    EXPECT_EQ(FolderContents(folder.path().string()), before);
}

struct FaultCase {
    const char* name;
    Operation operation;
    int nth;
    int error;
    const char* text; // "%s" stands for the outline's path
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class FaultedSaveCase : public FaultedSave, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultedSaveCase, ReportsTheFailureAndKeepsTheFormerPair) {
    const FaultCase& c = GetParam();
    const auto before = FolderContents(folder.path().string());
    std::string error;
    {
        InjectedFault fault(c.operation, c.nth, c.error);
        error = SaveError(BigTree(), outline);
    }
    std::string expected = c.text;
    if (const auto at = expected.find("%s"); at != std::string::npos)
        expected.replace(at, 2, outline);
    EXPECT_EQ(error, expected);
    EXPECT_EQ(FolderContents(folder.path().string()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FaultedSaveCase,
    ::testing::Values(
        // The outline is written in one call, then the records a batch per call.
        FaultCase{"DiskFullOnTheOutline", Operation::Write, 1, ENOSPC, "Disque plein"},
        FaultCase{"DiskFullOnTheFirstRecords", Operation::Write, 2, ENOSPC, "Disque plein"},
        FaultCase{"DiskFullOnTheLastRecords", Operation::Write, 4, ENOSPC, "Disque plein"},
        FaultCase{"QuotaOnTheRecords", Operation::Write, 3, EDQUOT, "Disque plein"},
        FaultCase{"OutlineFlushFails", Operation::Flush, 1, EIO, "Erreur E/S 5"},
        FaultCase{"RecordFlushFails", Operation::Flush, 2, ENOSPC, "Disque plein"},
        FaultCase{"NoTemporaryOutline", Operation::CreateTemporary, 1, ENOSPC,
                  "Impossible de créer le fichier %s"},
        FaultCase{"NoTemporaryRecordFile", Operation::CreateTemporary, 2, ENOSPC, "Disque plein"},
        FaultCase{"NoCopyOfTheFormerRecords", Operation::KeepCopy, 1, ENOSPC, "Disque plein"},
        FaultCase{"RecordRenameFails", Operation::Replace, 1, EIO, "Erreur E/S 5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FaultedLoad, AFailedReadOfTheRecordsIsReported) {
    TempFolder folder;
    const std::string outline = folder.file("amis.kxt");
    SaveDirectory(MakeTree("A\n\tB"), outline);
    const auto before = FolderContents(folder.path().string());
    // Reads fail once the record file is open.
    bool recordsOpen = false;
    fileio::SetFaultInjector([&](Operation op, const std::string& path) {
        if (op == Operation::Open && path == folder.file("amis.kxd"))
            recordsOpen = true;
        return op == Operation::Read && recordsOpen ? EIO : 0;
    });
    try {
        LoadDirectory(outline);
        ADD_FAILURE() << "the load ignored a failed read";
    } catch (const DirectoryError& e) {
        EXPECT_STREQ(e.what(), "Erreur E/S 5");
    }
    fileio::SetFaultInjector(nullptr);
    EXPECT_EQ(FolderContents(folder.path().string()), before);
}

// The folder's lock held by another program for longer than anyone waits: a save writes
// nothing and says which folder, a load reads nothing and says so too.
TEST_F(FaultedSave, AFolderLockThatCannotBeHadStopsTheSaveAndTheLoad) {
    const std::string folderPath = folder.path().string();
    const auto before = FolderContents(folderPath);
    InjectedFault fault(Operation::Lock, 1, EWOULDBLOCK, folderPath);
    EXPECT_EQ(SaveError(BigTree(), outline),
              "Le dossier " + folderPath +
                  " est verrouillé par un autre programme : rien n'a été enregistré");
    EXPECT_EQ(FolderContents(folderPath), before);
    InjectedFault again(Operation::Lock, 1, EWOULDBLOCK, folderPath);
    try {
        LoadDirectory(outline);
        ADD_FAILURE() << "the load went on without the lock";
    } catch (const DirectoryError& e) {
        EXPECT_EQ(std::string(e.what()), FolderBusyText(folderPath, LockPurpose::Reading));
    }
}

// A file system that has no locks at all (or refuses them on a folder, as a network file system
// does for an exclusive one) keeps no one out, so saves and loads work there as they always have.
class FolderWithoutLocks : public FaultedSave, public ::testing::WithParamInterface<int> {};

TEST_P(FolderWithoutLocks, SavesAndLoadsGoOn) {
    fileio::SetFaultInjector(
        [](Operation op, const std::string&) { return op == Operation::Lock ? GetParam() : 0; });
    SaveDirectory(MakeTree("Neuf\n\tEnfant\n\tAutre"), outline);
    EXPECT_EQ(testing::Shape(LoadDirectory(outline)), "Neuf .Enfant .Autre");
    fileio::SetFaultInjector(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Errors, FolderWithoutLocks,
                         ::testing::Values(ENOLCK, EOPNOTSUPP, EBADF, ENOSYS, EINVAL));

} // namespace
} // namespace kalepo
