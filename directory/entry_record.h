#pragma once
// One entry of the directory: the fixed 758-byte block that is also the unit of the record file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kalepo {

// A length-prefixed string of fixed capacity: one length byte, then `Capacity` bytes of which
// the first `length` are the text. Bytes beyond the length carry no meaning.
template <std::size_t Capacity> struct ShortString {
    static_assert(Capacity <= 255);
    static constexpr std::size_t capacity = Capacity;

    // No member initialisers: a record read from a file is filled by one copy without being
    // cleared first. `EntryRecord{}` and `std::make_unique<EntryRecord>()` give a zeroed record.
    std::uint8_t length;
    char chars[Capacity];

    // A length byte above the capacity (only ever met in damaged files) reads as the capacity.
    std::string_view text() const { return {chars, std::min<std::size_t>(length, Capacity)}; }
    // Keeps the first `Capacity` bytes; the bytes beyond the new length are left as they are.
    void assign(std::string_view s) {
        const std::size_t n = std::min(s.size(), Capacity);
        if (n > 0) // an empty view may carry no pointer at all
            std::memcpy(chars, s.data(), n);
        length = static_cast<std::uint8_t>(n);
    }
};

struct EntryRecord {
    ShortString<30> TelPrive;
    ShortString<30> TelPro;
    ShortString<30> TelFax;
    ShortString<30> TelMobile;
    ShortString<60> Mail;
    ShortString<60> Web;
    ShortString<255> Adresse;
    ShortString<255> Notes;
};

inline constexpr std::size_t kRecordSize = 758;

static_assert(sizeof(EntryRecord) == kRecordSize);
static_assert(alignof(EntryRecord) == 1);
static_assert(offsetof(EntryRecord, TelPrive) == 0);
static_assert(offsetof(EntryRecord, TelPro) == 31);
static_assert(offsetof(EntryRecord, TelFax) == 62);
static_assert(offsetof(EntryRecord, TelMobile) == 93);
static_assert(offsetof(EntryRecord, Mail) == 124);
static_assert(offsetof(EntryRecord, Web) == 185);
static_assert(offsetof(EntryRecord, Adresse) == 246);
static_assert(offsetof(EntryRecord, Notes) == 502);

} // namespace kalepo
