// Loads and saves with names and files that people do end up with: a name ending in ".kxd",
// named pipes and devices where a file should be, a record file on read-only media. Each case
// gives its error text and leaves everything in the folder as it was.

#include "directory/directory_error.h"
#include "directory/directory_file.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_folder.h"
#include "tree_builder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kalepo {
namespace {

using testing::AsOrdinaryUser;
using testing::EndsWithoutWaitingOn;
using testing::FolderContents;
using testing::MakeFifo;
using testing::MakeTree;
using testing::TempFolder;
using testing::WriteFileBytes;

// A folder with the pair amis.kxt / amis.kxd in it, which the cases then change.
struct Setting {
    TempFolder folder;
    std::string file(const std::string& name) const { return folder.file(name); }
    void pair(const std::string& name) {
        SaveDirectory(MakeTree("A\n\tB\nC"), file(name + ".kxt"));
    }
    void replaceWithFifo(const std::string& name) {
        std::filesystem::remove(file(name));
        MakeFifo(file(name));
    }
    void replaceWithLink(const std::string& name, const std::string& target) {
        std::filesystem::remove(file(name));
        std::filesystem::create_symlink(target, file(name));
    }
};

enum class Operation { Load, Save };

struct OddPathCase {
    const char* name;
    Operation operation;
    const char* path; // in the folder
    std::function<void(Setting&)> prepare;
    const char* error; // "%s" stands for the path
};

void PrintTo(const OddPathCase& c, std::ostream* os) {
    *os << c.name;
}

class OddPath : public ::testing::TestWithParam<OddPathCase> {};

TEST_P(OddPath, IsRefusedAtOnceAndChangesNothing) {
    const OddPathCase& c = GetParam();
    Setting setting;
    setting.pair("amis");
    c.prepare(setting);
    const std::string path = setting.file(c.path);
    const auto before = FolderContents(setting.folder.path().string());
    std::vector<std::string> fifos;
    for (const auto& [name, kind] : before) {
        if (kind == "fifo")
            fifos.push_back(setting.file(name));
    }

    std::string error = "no error";
    const bool ended = EndsWithoutWaitingOn(fifos, [&] {
        try {
            if (c.operation == Operation::Load)
                LoadDirectory(path);
            else
                SaveDirectory(MakeTree("Nouveau\nAutre"), path);
        } catch (const DirectoryError& e) {
            error = e.what();
        }
    });

    EXPECT_TRUE(ended) << "waited on a named pipe";
    std::string expected = c.error;
    if (const auto at = expected.find("%s"); at != std::string::npos)
        expected.replace(at, 2, path);
    EXPECT_EQ(error, expected);
    EXPECT_EQ(FolderContents(setting.folder.path().string()), before);
}

void Nothing(Setting&) {}

INSTANTIATE_TEST_SUITE_P(
    Cases, OddPath,
    ::testing::Values(
        // A name ending in ".kxd" is its own record file.
        OddPathCase{"LoadRecordFileAsOutline", Operation::Load, "amis.kxd", Nothing,
                    "Nom de fichier incorrect"},
        OddPathCase{"SaveOverTheRecordFile", Operation::Save, "amis.kxd", Nothing,
                    "Nom de fichier incorrect"},
        OddPathCase{"SaveToANewKxdName", Operation::Save, "neuf.kxd", Nothing,
                    "Nom de fichier incorrect"},
        // Two names for one file: a record file that is a link to the outline.
        OddPathCase{"LoadRecordFileLinkedToTheOutline", Operation::Load, "amis.kxt",
                    [](Setting& s) { s.replaceWithLink("amis.kxd", "amis.kxt"); },
                    "Nom de fichier incorrect"},
        OddPathCase{"SaveRecordFileLinkedToTheOutline", Operation::Save, "amis.kxt",
                    [](Setting& s) { s.replaceWithLink("amis.kxd", "amis.kxt"); },
                    "Nom de fichier incorrect"},
        // Named pipes and devices where a file should be.
        OddPathCase{"LoadOutlineFifo", Operation::Load, "amis.kxt",
                    [](Setting& s) { s.replaceWithFifo("amis.kxt"); },
                    "Impossible d'ouvrir le fichier %s"},
        OddPathCase{"LoadRecordFifo", Operation::Load, "amis.kxt",
                    [](Setting& s) { s.replaceWithFifo("amis.kxd"); }, "Accès au fichier refusé"},
        OddPathCase{"LoadOutlineLinkedToEndlessDevice", Operation::Load, "amis.kxt",
                    [](Setting& s) { s.replaceWithLink("amis.kxt", "/dev/zero"); },
                    "Impossible d'ouvrir le fichier %s"},
        OddPathCase{"LoadRecordLinkedToEndlessDevice", Operation::Load, "amis.kxt",
                    [](Setting& s) { s.replaceWithLink("amis.kxd", "/dev/zero"); },
                    "Accès au fichier refusé"},
        OddPathCase{"SaveOverOutlineFifo", Operation::Save, "amis.kxt",
                    [](Setting& s) { s.replaceWithFifo("amis.kxt"); },
                    "Impossible de créer le fichier %s"},
        OddPathCase{"SaveOverRecordFifo", Operation::Save, "amis.kxt",
                    [](Setting& s) { s.replaceWithFifo("amis.kxd"); }, "Accès au fichier refusé"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OddPathName, AKxtNameStillWorksBesideItsRecords) {
    // The refusal is for one file doing for both, not for the extension as such.
    TempFolder folder;
    const std::string path = folder.file("amis.old.kxt");
    SaveDirectory(MakeTree("A\n\tB"), path);
    EXPECT_EQ(testing::Shape(LoadDirectory(path)), "A .B");
    EXPECT_TRUE(std::filesystem::exists(folder.file("amis.old.kxd")));
}

// A backup on read-only media: a reader that only looks opens the record file for reading alone.
TEST(ReadOnlyRecords, LoadForReadingOnlyAcceptsThemTheWindowsLoadRefusesThem) {
    TempFolder folder;
    const std::string outline = folder.file("amis.kxt");
    SaveDirectory(MakeTree("A\n\tB\nC"), outline);
    ::chmod(folder.file("amis.kxd").c_str(), 0444);
    AsOrdinaryUser user;
    EXPECT_EQ(LoadDirectory(outline, RecordAccess::ReadOnly).EntryCount(), 3u);
    try {
        LoadDirectory(outline, RecordAccess::ReadWrite);
        ADD_FAILURE() << "a read-only record file was opened for writing";
    } catch (const DirectoryError& e) {
        EXPECT_STREQ(e.what(), "Accès au fichier refusé");
    }
}

} // namespace
} // namespace kalepo
