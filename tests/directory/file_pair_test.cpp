/*
 * Saves a directory tree to an outline file (.kxt) and a record file (.kxd) in a temporary folder,
 * loads it back, and checks the bytes on disk. The outline holds one title per line ending in CR
 * LF, with one tab per level of depth; the record file holds one block of kRecordSize bytes per
 * node, in node order. LoadError and SaveError turn a thrown DirectoryError into its text, so each
 * case can compare the exact message. Failure cases also check that a failed save leaves the
 * former pair byte for byte and no temporary file.
 */
#include "directory/directory_error.h"
#include "directory/directory_file.h"
#include "tests/support/temp_folder.h"
#include "tree_builder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace kalepo {
namespace {

using testing::AsOrdinaryUser;
using testing::MakeTree;
using testing::ReadFileBytes;
using testing::Shape;
using testing::TempFolder;
using testing::WriteFileBytes;

// Returns the error text, or "no error" when the load succeeds, so one EXPECT_EQ covers both
// outcomes; exceptions of other types are not caught here.
std::string LoadError(const std::string& path) {
    try {
        LoadDirectory(path);
    } catch (const DirectoryError& e) {
        return e.what();
    }
    return "no error";
}

// Same pattern as LoadError, for SaveDirectory.
std::string SaveError(const DirectoryTree& tree, const std::string& path) {
    try {
        SaveDirectory(tree, path);
    } catch (const DirectoryError& e) {
        return e.what();
    }
    return "no error";
}

// Builds count all-zero record blocks; Records(2), for instance, is 2 * kRecordSize zero bytes.
std::string Records(std::size_t count) {
    return std::string(count * kRecordSize, '\0');
}

// The members are initialised in declaration order, so folder exists before the two paths are
// built from it; records is the path the saver derives from outline, so tests can read or plant it
// directly.
class FilePair : public ::testing::Test {
protected:
    TempFolder folder;
    std::string outline = folder.file("amis.kxt");
    std::string records = folder.file("amis.kxd");
};

// An empty tree still writes both files, each zero bytes long.
TEST_F(FilePair, EmptyTreeSavesAsTwoEmptyFilesAndLoadsBack) {
    SaveDirectory(DirectoryTree(), outline);
    EXPECT_EQ(ReadFileBytes(outline), "");
    EXPECT_EQ(ReadFileBytes(records), "");
    EXPECT_EQ(LoadDirectory(outline).EntryCount(), 0u);
}

// Each block is filled with its own letter, 'a' to 'd', so a change in block order or padding
// shows up in the byte comparison.
TEST_F(FilePair, RoundTripIsByteForByte) {
    std::string recordBytes;
    for (int i = 0; i < 4; ++i) {
        std::string block(kRecordSize, static_cast<char>('a' + i));
        // Valid length bytes; the bytes beyond each length are kept as they were.
        for (const std::size_t offset : {0, 31, 62, 93, 124, 185, 246, 502})
            block[offset] = static_cast<char>(i + 3);
        recordBytes += block;
    }
    WriteFileBytes(outline, "A\r\n\tB\r\n\t\tC\r\nD\r\n");
    WriteFileBytes(records, recordBytes);
    const DirectoryTree tree = LoadDirectory(outline);
    // Shape puts one dot before a title per level of depth, so "A .B ..C D" is A with child B, B
    // with child C, then D at the top.
    EXPECT_EQ(Shape(tree), "A .B ..C D");

    const std::string copy = folder.file("copie.kxt");
    SaveDirectory(tree, copy);
    // Both saved files match the loaded bytes exactly, including the bytes past each field's
    // length.
    EXPECT_EQ(ReadFileBytes(copy), "A\r\n\tB\r\n\t\tC\r\nD\r\n");
    EXPECT_EQ(ReadFileBytes(folder.file("copie.kxd")), recordBytes);
}

// Makes 256 top-level nodes, one per byte value, each with that byte in its title, Notes and Mail.
TEST_F(FilePair, EveryByteValueSurvivesInTitlesAndFields) {
    DirectoryTree tree;
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        auto record = std::make_unique<EntryRecord>();
        record->Notes.assign(std::string(3, c));
        record->Mail.assign(std::string(1, c));
        // Titles cannot hold line ends, zero bytes or leading blanks; any byte may follow a letter.
        tree.AddChildEntry(nullptr, std::string("t") + c, std::move(record));
    }
    SaveDirectory(tree, outline);
    const DirectoryTree back = LoadDirectory(outline);
    ASSERT_EQ(back.EntryCount(), 256u);
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const DirectoryNode* node = back.NodeAtIndex(b);
        // CR, LF and zero in a title come back as a space; every other title byte, and every byte
        // in the fields, is kept.
        const bool storable = c != '\r' && c != '\n' && c != '\0';
        EXPECT_EQ(node->title(), std::string("t") + (storable ? c : ' ')) << b;
        EXPECT_EQ(node->record().Notes.text(), std::string(3, c)) << b;
        EXPECT_EQ(node->record().Mail.text(), std::string(1, c)) << b;
    }
    // A second save of the loaded tree gives identical bytes, so replacing the unstorable title
    // bytes happens once and stays stable.
    SaveDirectory(back, folder.file("b.kxt"));
    EXPECT_EQ(ReadFileBytes(folder.file("b.kxt")), ReadFileBytes(outline));
    EXPECT_EQ(ReadFileBytes(folder.file("b.kxd")), ReadFileBytes(records));
}

// Two outline lines read two blocks; the five trailing bytes are not an error.
TEST_F(FilePair, ExtraRecordBytesAreIgnored) {
    WriteFileBytes(outline, "A\r\nB\r\n");
    WriteFileBytes(records, Records(2) + "extra");
    EXPECT_EQ(LoadDirectory(outline).EntryCount(), 2u);
}

// Byte 0 gives TelPrive a length of 200, above its 30-character capacity, so the load reads 30
// characters: the digits at offsets 1 to 30.
TEST_F(FilePair, LengthByteAboveCapacityReadsAsTheCapacity) {
    std::string block = Records(1);
    block[0] = static_cast<char>(200);
    for (int i = 1; i <= 30; ++i)
        block[static_cast<std::size_t>(i)] = '0' + static_cast<char>(i % 10);
    WriteFileBytes(outline, "A\r\n");
    WriteFileBytes(records, block);
    const DirectoryTree tree = LoadDirectory(outline);
    EXPECT_EQ(tree.NodeAtIndex(0)->record().TelPrive.text(), "123456789012345678901234567890");
}

// The empty middle line still counts as a node and takes the second block, so blocks are matched
// to lines by position.
TEST_F(FilePair, EveryNodeGetsTheRecordAtItsIndex) {
    WriteFileBytes(outline, "A\r\n\r\nB\r\n");
    std::string blocks;
    for (const char* number : {"1", "2", "3"}) {
        EntryRecord record{};
        record.TelPrive.assign(number);
        // Writes the struct's raw bytes as one block, so this relies on EntryRecord's memory
        // layout matching the on-disk block of kRecordSize bytes.
        blocks.append(reinterpret_cast<const char*>(&record), kRecordSize);
    }
    WriteFileBytes(records, blocks);
    const DirectoryTree tree = LoadDirectory(outline);
    ASSERT_EQ(tree.EntryCount(), 3u);
    for (long long i = 0; i < 3; ++i)
        EXPECT_EQ(tree.NodeAtIndex(i)->record().TelPrive.text(), std::to_string(i + 1));
}

// With no extension, ".kxd" is appended to the whole name.
TEST_F(FilePair, SavingToANameWithoutExtensionAddsOneForTheRecords) {
    const std::string bare = folder.file("amis");
    SaveDirectory(MakeTree("A"), bare);
    EXPECT_EQ(ReadFileBytes(bare), "A\r\n");
    EXPECT_EQ(ReadFileBytes(bare + ".kxd").size(), kRecordSize);
}

// The second save replaces both files, yet the mode bits set between the two saves survive on
// each.
TEST_F(FilePair, SaveKeepsThePermissionsOfTheFilesItReplaces) {
    SaveDirectory(MakeTree("A"), outline);
    ::chmod(outline.c_str(), 0640);
    ::chmod(records.c_str(), 0604);
    SaveDirectory(MakeTree("B"), outline);
    struct stat st {};
    ::stat(outline.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ::stat(records.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
}

// The link stays a link; the new content goes to its target.
TEST_F(FilePair, SaveThroughALinkReplacesTheFileItPointsTo) {
    const std::string real = folder.file("vrai.kxt");
    SaveDirectory(MakeTree("A"), real);
    std::filesystem::create_symlink(real, outline);
    SaveDirectory(MakeTree("B"), outline);
    EXPECT_TRUE(std::filesystem::is_symlink(outline));
    EXPECT_EQ(ReadFileBytes(real), "B\r\n");
}

// Loads that fail: the caller gets the text and no tree.
struct LoadFailure {
    // Also used as the generated test name, so it must be a valid test name.
    std::string name;
    std::string outlineText; // written unless empty name below
    std::string recordBytes; // written when not "-"
    // When true, a folder is created at the record path instead of a file.
    bool recordIsFolder;
    std::string expected;
};

class LoadFailureTest : public FilePair, public ::testing::WithParamInterface<LoadFailure> {};

// Writes the outline, then the record file as the case says, or a folder, or nothing for "-", and
// compares the load's error text.
TEST_P(LoadFailureTest, ReportsTheText) {
    const LoadFailure& c = GetParam();
    WriteFileBytes(outline, c.outlineText);
    if (c.recordIsFolder)
        std::filesystem::create_directory(records);
    else if (c.recordBytes != "-")
        WriteFileBytes(records, c.recordBytes);
    EXPECT_EQ(LoadError(outline), c.expected);
}

// ShortRecordFile has two lines but one block, and TruncatedInsideARecord lacks one byte of its
// only block; both report reading past the end. LevelJump goes from depth 0 straight to depth 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadFailureTest,
    ::testing::Values(LoadFailure{"MissingRecordFile", "A\r\n", "-", false, "Fichier introuvable"},
                      LoadFailure{"ShortRecordFile", "A\r\nB\r\n", Records(1), false,
                                  "Lecture au-delà de la fin de fichier"},
                      LoadFailure{"TruncatedInsideARecord", "A\r\n", Records(1).substr(1), false,
                                  "Lecture au-delà de la fin de fichier"},
                      LoadFailure{"RecordFileIsAFolder", "A\r\n", "", true,
                                  "Accès au fichier refusé"},
                      LoadFailure{"LevelJump", "A\r\n\t\tB\r\n", Records(2), false,
                                  "Niveau incorrect (2) pour l'élément \"B\""}),
    [](const auto& info) { return info.param.name; });

// The same text is expected whether the outline is absent or is a folder.
TEST_F(FilePair, MissingOutlineFile) {
    EXPECT_EQ(LoadError(outline), "Impossible d'ouvrir le fichier " + outline);
    std::filesystem::create_directory(outline);
    EXPECT_EQ(LoadError(outline), "Impossible d'ouvrir le fichier " + outline);
}

// The load here is asked for the default access and a 0444 record file is refused, checked while
// AsOrdinaryUser is in scope.
TEST_F(FilePair, ReadOnlyRecordFileIsRefusedOnLoad) {
    WriteFileBytes(outline, "A\r\n");
    WriteFileBytes(records, Records(1));
    ::chmod(records.c_str(), 0444);
    AsOrdinaryUser user;
    EXPECT_EQ(LoadError(outline), "Accès au fichier refusé");
}

// Saves that fail leave the former pair byte for byte as it was.
class FailedSave : public FilePair {
protected:
    // Each case starts from a saved two-node pair and keeps its bytes to compare after the failed
    // save.
    void SetUp() override {
        SaveDirectory(MakeTree("Ancien\n\tEnfant"), outline);
        formerOutline = ReadFileBytes(outline);
        formerRecords = ReadFileBytes(records);
    }
    // Two entries in the folder means only the outline and the record file remain.
    void ExpectFormerPair() {
        EXPECT_EQ(ReadFileBytes(outline), formerOutline);
        EXPECT_EQ(ReadFileBytes(records), formerRecords);
        // No temporary file is left behind.
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(folder.path()))
            ++files;
        EXPECT_EQ(files, 2u);
    }
    DirectoryTree newTree = MakeTree("Nouveau\nAutre");
    std::string formerOutline, formerRecords;
};

// The folder is made read-only so no file can be created in it, and put back to 0777 before the
// pair is checked and the folder removed.
TEST_F(FailedSave, UnwritableFolder) {
    ::chmod(folder.path().c_str(), 0555);
    {
        AsOrdinaryUser user;
        EXPECT_EQ(SaveError(newTree, outline), "Impossible de créer le fichier " + outline);
    }
    ::chmod(folder.path().c_str(), 0777);
    ExpectFormerPair();
}

TEST_F(FailedSave, ReadOnlyOutlineFile) {
    ::chmod(outline.c_str(), 0444);
    {
        AsOrdinaryUser user;
        EXPECT_EQ(SaveError(newTree, outline), "Impossible de créer le fichier " + outline);
    }
    ExpectFormerPair();
}

// The outline is made writable, so the refusal can only come from the record file, and its text is
// the one expected.
TEST_F(FailedSave, ReadOnlyRecordFile) {
    ::chmod(outline.c_str(), 0666);
    ::chmod(records.c_str(), 0444);
    {
        AsOrdinaryUser user;
        EXPECT_EQ(SaveError(newTree, outline), "Accès au fichier refusé");
    }
    ExpectFormerPair();
}

// ExpectFormerPair is not used here because the record path is now a folder; the check is only
// that the outline is unchanged and the folder is left in place.
TEST_F(FailedSave, FolderWhereTheRecordFileShouldBe) {
    std::filesystem::remove(records);
    std::filesystem::create_directory(records);
    EXPECT_EQ(SaveError(newTree, outline), "Accès au fichier refusé");
    EXPECT_EQ(ReadFileBytes(outline), formerOutline);
    EXPECT_TRUE(std::filesystem::is_directory(records));
}

// When the outline path is a folder, the save stops before any record file is made.
TEST_F(FailedSave, FolderWhereTheOutlineFileShouldBe) {
    const std::string other = folder.file("dossier.kxt");
    std::filesystem::create_directory(other);
    EXPECT_EQ(SaveError(newTree, other), "Impossible de créer le fichier " + other);
    EXPECT_FALSE(std::filesystem::exists(folder.file("dossier.kxd")));
}

// The target is in a folder that does not exist; the fixture's pair is left untouched.
TEST_F(FailedSave, MissingFolder) {
    const std::string nowhere = folder.file("absent/amis.kxt");
    EXPECT_EQ(SaveError(newTree, nowhere), "Impossible de créer le fichier " + nowhere);
    ExpectFormerPair();
}

TEST(FullDisk, ShortWriteIsReportedAndThePairKept) {
    // A real file system that fills up: a 64 KiB memory file system mounted over the test's
    // folder, in a mount namespace of this test process alone.
    TempFolder folder;
    // Making the root mount private first keeps the tmpfs mount from propagating outside this
    // process's namespace.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("kalepo-test", folder.path().c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "this machine does not let the test mount a small file system";
    const std::string outline = folder.file("amis.kxt");
    SaveDirectory(MakeTree("A\nB"), outline);
    const std::string formerRecords = ReadFileBytes(folder.file("amis.kxd"));

    DirectoryTree big;
    for (int i = 0; i < 200; ++i) // 200 records: more than the file system holds
        big.AddChildEntry(nullptr, "x", std::make_unique<EntryRecord>());
    // The short write gives the full-disk text, and both former files read back as they were.
    EXPECT_EQ(SaveError(big, outline), "Disque plein");
    EXPECT_EQ(ReadFileBytes(outline), "A\r\nB\r\n");
    EXPECT_EQ(ReadFileBytes(folder.file("amis.kxd")), formerRecords);
    ::umount(folder.path().c_str());
}

} // namespace
} // namespace kalepo
