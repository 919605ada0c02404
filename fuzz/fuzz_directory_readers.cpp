// Feeds arbitrary bytes to the outline and record readers. Besides crashes, it checks that what
// is read writes back as a text that reads as the same tree.

#include "directory/directory_error.h"
#include "directory/directory_file.h"
#include "directory/entry_fields.h"

#include <cstdint>
#include <cstdlib>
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
        const EntryFields shown = ShowRecord(record);
        StoreFields(record, shown);
        if (ShowRecord(record).TelPrive != shown.TelPrive)
            std::abort();
    }
    return 0;
}
