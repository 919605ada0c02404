#include "record_store.h"

#include <algorithm>
#include <cstring>

namespace kalepo {

namespace {

// Where each field lies in the 758-byte block (its length byte, then its characters), and how
// many characters it holds.
constexpr std::size_t kOffsets[kFieldCount] = {0, 31, 62, 93, 124, 185, 246, 502};
constexpr std::size_t kCapacities[kFieldCount] = {30, 30, 30, 30, 60, 60, 255, 255};
static_assert(offsetof(EntryRecord, Notes) == kOffsets[7]);
static_assert(decltype(EntryRecord::Web)::capacity == kCapacities[5]);

// How a stored record begins: the lengths and texts only, or the whole block.
constexpr unsigned char kCompact = 0;
constexpr unsigned char kWhole = 1;
constexpr std::size_t kCompactHeader = 1 + kFieldCount;

// Blocks grow from a page to this, so that a small tree takes little and a large one few calls.
constexpr std::size_t kLargestBlock = std::size_t{1} << 20;

constexpr unsigned char kZeros[256] = {};

bool AllZero(const char* bytes, std::size_t size) {
    return size == 0 || std::memcmp(bytes, kZeros, size) == 0;
}

// Copies a field's few characters with moves of fixed sizes, the last overlapping the one before:
// most fields hold a few dozen characters or fewer, for which a string instruction or a call to
// memcpy costs more to start than the copy. Exactly `size` bytes are read and written.
void CopyText(unsigned char* to, const unsigned char* from, std::size_t size) {
    if (size >= 16) {
        for (std::size_t done = 0; done + 16 < size; done += 16)
            std::memcpy(to + done, from + done, 16);
        std::memcpy(to + size - 16, from + size - 16, 16);
    } else if (size >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + size - 4, from + size - 4, 4);
    } else if (size > 0) {
        to[0] = from[0];
        to[size / 2] = from[size / 2];
        to[size - 1] = from[size - 1];
    }
}

} // namespace

unsigned char* RecordStore::Allocate(std::size_t size) {
    if (size > left_) {
        while (nextBlockSize_ < size)
            nextBlockSize_ *= 2;
        blocks_.reserve(blocks_.size() + 1);
        blocks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(nextBlockSize_));
        next_ = blocks_.back().get();
        left_ = nextBlockSize_;
        reserved_ += nextBlockSize_;
        nextBlockSize_ = std::min(nextBlockSize_ * 2, kLargestBlock);
    }
    unsigned char* place = next_;
    next_ += size;
    left_ -= size;
    return place;
}

StoredRecord RecordStore::AddBlock(const char* block) {
    unsigned char lengths[kFieldCount];
    std::size_t texts = 0;
    bool fillerIsZero = true;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const auto stated = static_cast<unsigned char>(block[kOffsets[i]]);
        const std::size_t length = std::min<std::size_t>(stated, kCapacities[i]);
        lengths[i] = static_cast<unsigned char>(length);
        texts += length;
        if (fillerIsZero)
            fillerIsZero = AllZero(block + kOffsets[i] + 1 + length, kCapacities[i] - length);
    }
    if (!fillerIsZero) {
        unsigned char* stored = Allocate(1 + kRecordSize);
        stored[0] = kWhole;
        std::memcpy(stored + 1, block, kRecordSize);
        for (std::size_t i = 0; i < kFieldCount; ++i)
            stored[1 + kOffsets[i]] = lengths[i];
        return stored;
    }
    if (texts == 0)
        return nullptr;
    unsigned char* stored = Allocate(kCompactHeader + texts);
    stored[0] = kCompact;
    std::memcpy(stored + 1, lengths, kFieldCount);
    unsigned char* text = stored + kCompactHeader;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        CopyText(text, reinterpret_cast<const unsigned char*>(block) + kOffsets[i] + 1, lengths[i]);
        text += lengths[i];
    }
    return stored;
}

StoredRecord RecordStore::Add(const EntryRecord& record) {
    return AddBlock(reinterpret_cast<const char*>(&record));
}

void RecordStore::Clear() {
    blocks_.clear();
    next_ = nullptr;
    left_ = 0;
    nextBlockSize_ = kFirstBlockSize;
    reserved_ = 0;
}

void RecordStore::Expand(StoredRecord stored, EntryRecord& record) {
    auto* block = reinterpret_cast<unsigned char*>(&record);
    if (stored && stored[0] == kWhole) {
        std::memcpy(block, stored + 1, kRecordSize);
        return;
    }
    std::memset(block, 0, kRecordSize);
    if (!stored)
        return;
    const unsigned char* text = stored + kCompactHeader;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const unsigned char length = stored[1 + i];
        block[kOffsets[i]] = length;
        CopyText(block + kOffsets[i] + 1, text, length);
        text += length;
    }
}

std::string_view RecordStore::Text(StoredRecord stored, RecordField field) {
    const auto i = static_cast<std::size_t>(field);
    if (!stored)
        return {};
    if (stored[0] == kWhole) {
        const unsigned char* place = stored + 1 + kOffsets[i];
        return {reinterpret_cast<const char*>(place + 1), place[0]};
    }
    std::size_t offset = kCompactHeader;
    for (std::size_t k = 0; k < i; ++k)
        offset += stored[1 + k];
    return {reinterpret_cast<const char*>(stored + offset), stored[1 + i]};
}

} // namespace kalepo
