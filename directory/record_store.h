#pragma once
// The records of one tree, kept compactly: most fields of a 758-byte record are short or empty,
// so a record is stored as its eight lengths and its texts one after the other, in large blocks
// shared by the whole tree rather than one allocation each. Only a record whose filler bytes
// (those beyond a field's length) are not all zero keeps its whole 758 bytes, so that an
// unchanged pair is still written back byte for byte.

#include "entry_record.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace kalepo {

// A stored record, as the tree's nodes point to it; null is the all-zero record.
using StoredRecord = const unsigned char*;

// The fields of a record, in their order in the block.
enum class RecordField { TelPrive, TelPro, TelFax, TelMobile, Mail, Web, Adresse, Notes };
inline constexpr std::size_t kFieldCount = 8;

class RecordStore {
public:
    RecordStore() = default;
    // A store left behind by a move is empty and ready for use.
    RecordStore(RecordStore&& other) noexcept { *this = std::move(other); }
    RecordStore& operator=(RecordStore&& other) noexcept {
        blocks_ = std::move(other.blocks_);
        next_ = std::exchange(other.next_, nullptr);
        left_ = std::exchange(other.left_, 0);
        nextBlockSize_ = std::exchange(other.nextBlockSize_, kFirstBlockSize);
        reserved_ = std::exchange(other.reserved_, 0);
        other.blocks_.clear();
        return *this;
    }

    // Keeps a copy of the record; null for an all-zero one. May throw std::bad_alloc.
    StoredRecord Add(const EntryRecord& record);
    // Keeps a block of the record file: a length above its field's capacity (only met in damaged
    // files) is stored as the capacity.
    StoredRecord AddBlock(const char* block);
    // Releases every stored record at once.
    void Clear();
    // Bytes taken from the system, for the memory figures.
    std::size_t BytesReserved() const { return reserved_; }

    // The whole 758-byte record.
    static void Expand(StoredRecord stored, EntryRecord& record);
    static std::string_view Text(StoredRecord stored, RecordField field);

private:
    unsigned char* Allocate(std::size_t size);

    std::vector<std::unique_ptr<unsigned char[]>> blocks_;
    unsigned char* next_ = nullptr;
    std::size_t left_ = 0;
    static constexpr std::size_t kFirstBlockSize = 4096;
    std::size_t nextBlockSize_ = kFirstBlockSize;
    std::size_t reserved_ = 0;
};

} // namespace kalepo
