// The stamp of a pair as a program loaded or saved it: every change another program can make is
// told, and the same bytes put back under a new name are not a change.

#include "directory/directory_error.h"
#include "directory/outline_zero_byte.h"
#include "directory/pair_holds_tree.h"
#include "directory/side_pair_name.h"
#include "directory/stamped_pair.h"
#include "tests/support/temp_folder.h"
#include "tree_builder.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kalepo {
namespace {

using testing::MakeTree;
using testing::ReadFileBytes;
using testing::Shape;
using testing::TempFolder;
using testing::WriteFileBytes;

// Rewrites one byte of the file in place and puts its modification time back, as a careless
// tool (or a restore of a backup with its times) would: the size and the times stay the same.
void ChangeByteKeepingTimes(const std::string& path, std::size_t at) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const char x = 'x';
    ASSERT_EQ(::pwrite(fd, &x, 1, static_cast<off_t>(at)), 1);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
}

// The same bytes put back under a new inode, as a sync tool replaces a file by a rename.
void ReplaceWithSameBytes(const std::string& path) {
    const std::string copy = path + ".sync";
    WriteFileBytes(copy, ReadFileBytes(path));
    std::filesystem::rename(copy, path);
}

struct ChangeCase {
    const char* name;
    std::function<void(const std::string& outline)> change;
    bool changed;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class StampedPairChange : public ::testing::TestWithParam<ChangeCase> {
protected:
    TempFolder folder;
    std::string outline = folder.file("amis.kxt");
};

TEST_P(StampedPairChange, IsToldByTheCheck) {
    SaveDirectory(MakeTree("Amis\n\tPaul\n\tMarie\nTravail"), outline);
    PairStamp stamp = LoadAndStamp(outline).stamp;
    ASSERT_TRUE(CompleteStamp(stamp, outline)); // as the window does once it has shown itself
    GetParam().change(outline);
    EXPECT_EQ(CheckPair(stamp, outline).changed, GetParam().changed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StampedPairChange,
    ::testing::Values(
        ChangeCase{"Nothing", [](const std::string&) {}, false},
        ChangeCase{"AnotherSave",
                   [](const std::string& o) { SaveDirectory(MakeTree("Amis\n\tPaul"), o); }, true},
        ChangeCase{"AnotherSaveOfTheSameShape",
                   [](const std::string& o) {
                       SaveDirectory(MakeTree("Amis\n\tPaul\n\tMarie\nTravaux"), o);
                   },
                   true},
        ChangeCase{"RecordByteInPlaceWithTheTimesPutBack",
                   [](const std::string& o) { ChangeByteKeepingTimes(RecordFilePath(o), 100); },
                   true},
        ChangeCase{"OutlineByteInPlaceWithTheTimesPutBack",
                   [](const std::string& o) { ChangeByteKeepingTimes(o, 1); }, true},
        ChangeCase{"SameBytesUnderANewInode",
                   [](const std::string& o) {
                       ReplaceWithSameBytes(o);
                       ReplaceWithSameBytes(RecordFilePath(o));
                   },
                   false},
        ChangeCase{"RecordFileGone",
                   [](const std::string& o) { std::remove(RecordFilePath(o).c_str()); }, true},
        ChangeCase{"RecordFileEmptied",
                   [](const std::string& o) { WriteFileBytes(RecordFilePath(o), ""); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Sizes, times and identity alone answer once the stamp is older than the files' clock tick
// (whole seconds, up to two, where the times have no fraction; a tenth of a second elsewhere);
// until then the bytes are compared.
struct TimesCase {
    const char* name;
    std::int64_t modifiedAgoNs;
    std::int64_t changedAgoNs;
    bool wholeSeconds;
    bool mislead;
};

void PrintTo(const TimesCase& c, std::ostream* os) {
    *os << c.name;
}

class StampTimes : public ::testing::TestWithParam<TimesCase> {};

TEST_P(StampTimes, MisleadOnlyWithinTheClockTick) {
    constexpr std::int64_t taken = 1'000'000'000'000'000'000;
    const TimesCase& c = GetParam();
    const std::int64_t fraction = c.wholeSeconds ? 0 : 123'456;
    auto atWhole = [&](std::int64_t ago) {
        return (taken - ago) / 1'000'000'000 * 1'000'000'000 + fraction;
    };
    fileio::FileFacts facts;
    facts.exists = true;
    facts.modifiedNs = atWhole(c.modifiedAgoNs);
    facts.changedNs = atWhole(c.changedAgoNs);
    EXPECT_EQ(TimesCanMislead(facts, taken), c.mislead);
}

constexpr std::int64_t kMs = 1'000'000;
INSTANTIATE_TEST_SUITE_P(
    Cases, StampTimes,
    ::testing::Values(TimesCase{"FineAndSettled", 10'000 * kMs, 10'000 * kMs, false, false},
                      TimesCase{"FineChangedASecondAgo", 10'000 * kMs, 1'000 * kMs, false, false},
                      TimesCase{"FineChangedJustNow", 10'000 * kMs, 0, false, true},
                      TimesCase{"WholeSecondsASecondAgo", 10'000 * kMs, 1'000 * kMs, true, true},
                      TimesCase{"WholeSecondsSettled", 10'000 * kMs, 5'000 * kMs, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PairStamp, AMissingFileHasNoTimesToMislead) {
    EXPECT_FALSE(TimesCanMislead(fileio::FileFacts{}, 1'000'000'000));
}

TEST(PairStamp, ACheckThatReadTheBytesGivesAStampThatNeedNotReadThemAgain) {
    TempFolder folder;
    const std::string outline = folder.file("amis.kxt");
    SaveDirectory(MakeTree("A\n\tB"), outline);
    PairStamp stamp = LoadAndStamp(outline).stamp;
    // As if the stamp had been taken long after the files' last change.
    stamp.takenNs += 60'000'000'000;
    const PairCheck check = CheckPair(stamp, outline);
    EXPECT_FALSE(check.changed);
    EXPECT_EQ(check.now, stamp);
}

// A pair last written long enough ago is loaded without reading its bytes twice: its facts tell
// every later change. The bytes come into the stamp later, while the facts show nothing moved,
// and then the same bytes put back by a sync tool are no change.
TEST(PairStamp, ALoadOfASettledPairLeavesTheBytesForLater) {
    TempFolder folder;
    const std::string outline = folder.file("amis.kxt");
    SaveDirectory(MakeTree("A\n\tB"), outline);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // past the file clock's tick
    PairStamp stamp = LoadAndStamp(outline).stamp;
    EXPECT_FALSE(stamp.contentKnown);
    EXPECT_FALSE(CheckPair(stamp, outline).changed);
    ASSERT_TRUE(CompleteStamp(stamp, outline));
    ReplaceWithSameBytes(outline);
    EXPECT_FALSE(CheckPair(stamp, outline).changed);
    ChangeByteKeepingTimes(RecordFilePath(outline), 10);
    EXPECT_TRUE(CheckPair(stamp, outline).changed);
}

TEST(StampedSave, WritesNothingOverAPairChangedSinceItsStamp) {
    TempFolder folder;
    const std::string outline = folder.file("amis.kxt");
    SaveDirectory(MakeTree("A"), outline);
    const PairStamp stamp = LoadAndStamp(outline).stamp;
    SaveDirectory(MakeTree("A\nAutre"), outline);
    EXPECT_FALSE(SaveIfUnchanged(MakeTree("A\nFenêtre"), outline, stamp));
    EXPECT_EQ(Shape(LoadDirectory(outline)), "A Autre");
}

TEST(StampedSave, SavesOverTheStampedPairAndStampsWhatItWrote) {
    TempFolder folder;
    const std::string outline = folder.file("amis.kxt");
    SaveDirectory(MakeTree("A"), outline);
    const PairStamp stamp = LoadAndStamp(outline).stamp;
    const auto saved = SaveIfUnchanged(MakeTree("A\nFenêtre"), outline, stamp);
    ASSERT_TRUE(saved);
    EXPECT_EQ(Shape(LoadDirectory(outline)), "A Fenêtre");
    EXPECT_FALSE(CheckPair(*saved, outline).changed);
    EXPECT_TRUE(CheckPair(stamp, outline).changed);
}

// An automatic save has nothing to write only where the pair holds what a save would write, in
// both files: a record file of the right length with other bytes is no such pair.
TEST(PairHoldsTree, OnlyThePairASaveWouldWrite) {
    TempFolder folder;
    const std::string outline = folder.file("amis.kxt");
    const std::string records = RecordFilePath(outline);
    const DirectoryTree tree = MakeTree("A\n\tB\nC");
    auto holds = [&](const DirectoryTree& t) {
        return PairHoldsTree(t, outline, PairFactsNow(outline));
    };
    SaveDirectory(tree, outline);
    EXPECT_TRUE(holds(tree));
    {
        const DirectoryLock reading(outline, fileio::LockKind::Shared);
        EXPECT_TRUE(PairHoldsTree(tree, outline, StampPair(outline, reading)));
    }
    EXPECT_FALSE(holds(MakeTree("A\n\tB")));
    WriteFileBytes(outline, "A\n\tB\nC\n"); // written by hand, LF line ends
    EXPECT_FALSE(holds(tree));
    SaveDirectory(tree, outline);
    WriteFileBytes(records, ReadFileBytes(records) + "x");
    EXPECT_FALSE(holds(tree));
    SaveDirectory(tree, outline);
    WriteFileBytes(records, std::string(ReadFileBytes(records).size(), '\0'));
    EXPECT_FALSE(holds(tree));
    std::filesystem::remove(records);
    EXPECT_FALSE(holds(tree));
    SaveDirectory(tree, outline);
    std::filesystem::remove(outline);
    EXPECT_FALSE(holds(tree));
}

// The outline is read up to its zero byte and no further; what follows is told, not kept.
TEST(LoadUpToZeroByte, TellsWhatItLeftUnread) {
    TempFolder folder;
    const std::string outline = folder.file("amis.kxt");
    const std::string whole = folder.file("b.kxt");
    SaveDirectory(MakeTree("A\nB\nC"), outline);
    SaveDirectory(MakeTree("A\nB"), whole);
    const std::string text("A\r\n\0B\r\nC\r\n", 11);
    WriteFileBytes(outline, text);
    const DirectoryLock reading(outline, fileio::LockKind::Shared);
    std::optional<ZeroByteEnd> unread;
    EXPECT_EQ(Shape(LoadDirectory(outline, RecordAccess::ReadOnly, reading, &unread)), "A");
    ASSERT_TRUE(unread.has_value());
    EXPECT_EQ(unread->at, 3u);
    EXPECT_EQ(unread->ignored, 8u);
    LoadDirectory(whole, RecordAccess::ReadOnly, reading, &unread);
    EXPECT_FALSE(unread.has_value());
}

struct SideNameCase {
    const char* outline;
    const char* side;
};

void PrintTo(const SideNameCase& c, std::ostream* os) {
    *os << c.outline;
}

class SidePairName : public ::testing::TestWithParam<SideNameCase> {};

TEST_P(SidePairName, SitsBesideTheOriginalAndTellsWhoAndWhen) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 3;
    t.tm_hour = 9;
    t.tm_min = 5;
    EXPECT_EQ(SidePairPath(GetParam().outline, t), GetParam().side);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SidePairName,
    ::testing::Values(
        SideNameCase{"/nulle/part/amis.kxt", "/nulle/part/amis (Kalepo 2026-12-03 09-05).kxt"},
        SideNameCase{"/nulle/part/amis", "/nulle/part/amis (Kalepo 2026-12-03 09-05)"},
        SideNameCase{"/nulle/part.d/amis", "/nulle/part.d/amis (Kalepo 2026-12-03 09-05)"},
        SideNameCase{"/nulle/part/amis.old.kxt",
                     "/nulle/part/amis.old (Kalepo 2026-12-03 09-05).kxt"}));

TEST(SidePairNameTaken, CountsOnUntilNeitherFileOfThePairExists) {
    TempFolder folder;
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mday = 1;
    const std::string outline = folder.file("amis.kxt");
    const std::string first = SidePairPath(outline, t);
    WriteFileBytes(RecordFilePath(first), ""); // only the record file of that name
    const std::string second = SidePairPath(outline, t);
    EXPECT_EQ(second, folder.file("amis (Kalepo 2026-01-01 00-00 2).kxt"));
}

TEST(OutlineZeroByte, TellsWhereTheTextEndsAndHowMuchIsIgnored) {
    EXPECT_FALSE(FindZeroByteEnd("A\r\n\tB\r\n"));
    const auto end = FindZeroByteEnd(std::string_view("A\r\n\0B\r\nC", 8));
    ASSERT_TRUE(end);
    EXPECT_EQ(end->at, 3u);
    EXPECT_EQ(end->ignored, 5u);
    EXPECT_EQ(ZeroByteEndText("d.kxt", *end),
              "Le texte de d.kxt s'arrête à un octet nul (position 3) : 5 octets ignorés");
}

} // namespace
} // namespace kalepo
