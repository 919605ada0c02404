// Feeds arbitrary bytes to the vCard reader and importer. Besides crashes, it checks that the
// tree the cards made exports as a text that imports as the same tree.

#include "vcard/vcard_export.h"
#include "vcard/vcard_import.h"
#include "vcard/vcard_reader.h"
#include "directory/directory_file.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace kalepo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DirectoryTree tree;
    try {
        vcard::CardImporter importer(tree, "fuzz");
        vcard::ForEachCard(bytes, [&](const vcard::Card& card) { importer.Add(card); });
    } catch (const vcard::FormatError&) {
        return 0;
    }
    DirectoryTree again;
    vcard::ImportCards(vcard::ReadCards(vcard::ExportVCards(tree)), "fuzz", again);
    if (EncodeOutline(again) != EncodeOutline(tree))
        std::abort();
    return 0;
}
