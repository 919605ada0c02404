// The tree's compact record store gives back every block exactly as it was read, filler bytes
// included, and each field's text without making the whole record.

#include "directory/record_store.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace kalepo {
namespace {

constexpr std::array<std::size_t, kFieldCount> kOffsets = {0, 31, 62, 93, 124, 185, 246, 502};
constexpr std::array<std::size_t, kFieldCount> kCapacities = {30, 30, 30, 30, 60, 60, 255, 255};

struct BlockCase {
    const char* name;
    std::array<int, kFieldCount> lengths; // the length bytes as the file states them
    int fillerAt = -1;                    // a non-zero byte at this offset, when not -1
};

// A block whose fields hold their stated length of letters (up to the capacity).
std::string MakeBlock(const BlockCase& c) {
    std::string block(kRecordSize, '\0');
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        block[kOffsets[i]] = static_cast<char>(c.lengths[i]);
        const std::size_t n = std::min<std::size_t>(c.lengths[i], kCapacities[i]);
        for (std::size_t k = 0; k < n; ++k)
            block[kOffsets[i] + 1 + k] = static_cast<char>('a' + (i + k) % 26);
    }
    if (c.fillerAt >= 0)
        block[static_cast<std::size_t>(c.fillerAt)] = '\x7F';
    return block;
}

// What a load keeps: a length above its field's capacity reads as the capacity.
std::string Clamped(std::string block) {
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const auto stated = static_cast<unsigned char>(block[kOffsets[i]]);
        block[kOffsets[i]] = static_cast<char>(std::min<std::size_t>(stated, kCapacities[i]));
    }
    return block;
}

class StoredBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(StoredBlocks, ComeBackWholeAndFieldByField) {
    const std::string block = MakeBlock(GetParam());
    RecordStore store;
    // Some records before it, so that it does not start a block of the store.
    for (int i = 0; i < 50; ++i)
        store.AddBlock(MakeBlock({"", {3, 0, 0, 5, 0, 0, 9, 0}}).data());
    const StoredRecord stored = store.AddBlock(block.data());

    EntryRecord whole;
    RecordStore::Expand(stored, whole);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&whole), kRecordSize), Clamped(block));
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const std::size_t n = std::min<std::size_t>(GetParam().lengths[i], kCapacities[i]);
        EXPECT_EQ(RecordStore::Text(stored, static_cast<RecordField>(i)),
                  block.substr(kOffsets[i] + 1, n))
            << "field " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredBlocks,
    ::testing::Values(BlockCase{"AllEmpty", {0, 0, 0, 0, 0, 0, 0, 0}},
                      BlockCase{"SomeShortFields", {10, 0, 4, 0, 22, 0, 40, 0}},
                      BlockCase{"EveryFieldFull", {30, 30, 30, 30, 60, 60, 255, 255}},
                      BlockCase{"OnlyTheLastField", {0, 0, 0, 0, 0, 0, 0, 7}},
                      BlockCase{"FillerInTheFirstField", {2, 0, 0, 0, 0, 0, 0, 0}, 5},
                      BlockCase{"FillerInAnEmptyRecord", {0, 0, 0, 0, 0, 0, 0, 0}, 300},
                      BlockCase{"FillerInTheLastByte", {1, 1, 1, 1, 1, 1, 1, 1}, 757},
                      BlockCase{"LengthAboveCapacity", {200, 0, 0, 31, 61, 255, 0, 0}},
                      BlockCase{"LengthAboveCapacityAndFiller", {0, 0, 0, 0, 0, 99, 3, 3}, 250}),
    [](const auto& info) { return std::string(info.param.name); });

// Texts are copied in overlapping moves of fixed sizes: every length of every field, each
// record followed in the store by the next, comes back whole once all are stored.
TEST(RecordStore, EveryLengthOfEveryFieldSurvivesTheRecordsStoredAfterIt) {
    RecordStore store;
    std::vector<std::pair<StoredRecord, std::string>> kept;
    for (std::size_t field = 0; field < kFieldCount; ++field) {
        for (std::size_t length = 0; length <= kCapacities[field]; ++length) {
            BlockCase c{"", {}};
            c.lengths[field] = static_cast<int>(length);
            c.lengths[(field + 1) % kFieldCount] = static_cast<int>(length % 5);
            const std::string block = MakeBlock(c);
            kept.emplace_back(store.AddBlock(block.data()), block);
        }
    }
    for (const auto& [stored, block] : kept) {
        EntryRecord whole;
        RecordStore::Expand(stored, whole);
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(&whole), kRecordSize), block);
    }
}

TEST(RecordStore, AnAllZeroRecordTakesNoRoom) {
    RecordStore store;
    EXPECT_EQ(store.Add(EntryRecord{}), nullptr);
    EXPECT_EQ(store.BytesReserved(), 0u);
    EntryRecord whole;
    std::memset(&whole, 0xFF, sizeof whole);
    RecordStore::Expand(nullptr, whole);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&whole), kRecordSize),
              std::string(kRecordSize, '\0'));
}

TEST(RecordStore, StoredRecordsOutliveLaterOnesAndAMove) {
    RecordStore store;
    std::vector<std::pair<StoredRecord, std::string>> kept;
    // Enough records, some larger than a first block of the store, to need several blocks.
    for (int i = 0; i < 3000; ++i) {
        EntryRecord record{};
        record.Notes.assign(std::string(static_cast<std::size_t>(i % 256), 'n'));
        record.TelPrive.assign(std::to_string(i));
        kept.emplace_back(store.Add(record), std::to_string(i));
    }
    RecordStore moved = std::move(store);
    store.Add(EntryRecord{}); // the store left behind starts afresh, apart from the moved one
    EntryRecord other{};
    other.Mail.assign("x@y.fr");
    EXPECT_EQ(RecordStore::Text(store.Add(other), RecordField::Mail), "x@y.fr");
    for (const auto& [stored, number] : kept)
        ASSERT_EQ(RecordStore::Text(stored, RecordField::TelPrive), number);
}

} // namespace
} // namespace kalepo
