// Feeds arbitrary bytes to the vCard reader and importer. Besides crashes, it checks that the
// tree the cards made exports as a text that imports as the same tree, and that no input takes
// more than a time proportional to its size: work that grows with the square of some part of a
// card shows as an input far slower than its length allows.

#include "directory/directory_file.h"
#include "vcard/vcard_export.h"
#include "vcard/vcard_import.h"
#include "vcard/vcard_reader.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace kalepo;

namespace {

// Generous for an instrumented build on a busy machine: a linear import of these sizes takes a
// small part of it.
constexpr double kFixedSeconds = 1.0;
constexpr double kSecondsPerByte = 25e-6;

void Import(std::string_view bytes, DirectoryTree& tree) {
    try {
        vcard::CardImporter importer(tree, "fuzz");
        vcard::ForEachCard(bytes, [&](const vcard::Card& card) { importer.Add(card); });
        importer.Finish();
    } catch (const vcard::FormatError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto start = std::chrono::steady_clock::now();
    DirectoryTree tree;
    Import(bytes, tree);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() > kFixedSeconds + kSecondsPerByte * static_cast<double>(size)) {
        std::fprintf(stderr, "import of %zu bytes took %.2f s: not linear in its size\n", size,
                     took.count());
        std::abort();
    }
    if (tree.EntryCount() == 0)
        return 0;
    DirectoryTree again;
    Import(vcard::ExportVCards(tree), again);
    if (EncodeOutline(again) != EncodeOutline(tree))
        std::abort();
    return 0;
}
