// Feeds arbitrary bytes to the outline and record readers. Besides crashes, it checks that what
// is read writes back as a text that reads as the same tree, and that every record comes back
// from the tree's compact store as the block it was read from.

#include "directory/directory_error.h"
#include "directory/directory_file.h"
#include "directory/entry_fields.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

using namespace kalepo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte tells where the outline text ends and the record bytes begin.
    const std::size_t split = 1 + (size - 1) * data[0] / 256;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view outline = bytes.substr(1, split - 1);
    const std::string_view records = bytes.substr(split);

    DirectoryTree tree;
    try {
        tree = ParseOutline(outline);
    } catch (const DirectoryError&) {
        return 0;
    }
    const std::string written = EncodeOutline(tree);
    if (EncodeOutline(ParseOutline(written)) != written)
        std::abort();

    try {
        DecodeRecords(records, tree);
    } catch (const DirectoryError&) {
        return 0;
    }
    for (std::size_t i = 0; i < tree.EntryCount(); ++i) {
        EntryRecord record = tree.NodeAtIndex(static_cast<long long>(i))->record();
        // The compact store gives back the block as read, filler bytes included; only a length
        // above its field's capacity reads as the capacity.
        std::string block(records.substr(i * kRecordSize, kRecordSize));
        constexpr std::size_t kLengthAt[] = {0, 31, 62, 93, 124, 185};
        constexpr std::size_t kCapacity[] = {30, 30, 30, 30, 60, 60};
        for (std::size_t f = 0; f < 6; ++f)
            block[kLengthAt[f]] = static_cast<char>(std::min<std::size_t>(
                static_cast<unsigned char>(block[kLengthAt[f]]), kCapacity[f]));
        if (std::memcmp(&record, block.data(), kRecordSize) != 0)
            std::abort();
        const EntryFields shown = ShowRecord(record);
        StoreFields(record, shown);
        if (ShowRecord(record).TelPrive != shown.TelPrive)
            std::abort();
    }
    return 0;
}
