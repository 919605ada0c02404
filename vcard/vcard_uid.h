#pragma once
// A card's UID, made from where its entry stands, so that the same entry of an unchanged
// directory gets the same UID at every export (contact folders and address-book servers know a
// contact by it). It hashes the entry's title, how many earlier siblings have that same title,
// and its parent's UID: it changes when the entry or one of its ancestors is renamed or moved,
// or an earlier sibling of the same title comes or goes, and not when a field changes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kalepo::vcard {

struct EntryUid {
    std::uint64_t high = 0;
    std::uint64_t low = 0;

    // The UID of a child of this entry (of the top level, for the default value).
    EntryUid Child(std::string_view title, std::size_t sameTitleBefore) const;
    // As a UUID of the kind a program makes by its own rule (RFC 9562's version 8), which is
    // also a safe file name: 36 characters, lower-case hexadecimal digits and "-".
    std::string Text() const;
};

} // namespace kalepo::vcard
