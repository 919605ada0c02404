#include "mainwindow/vcard_work.h"

#include "directory/directory_error.h"
#include "directory/file_io.h"
#include "vcard/vcard_files.h"
#include "vcard/vcard_reader.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace kalepo {

DirectoryTree CopyTree(const DirectoryTree& tree) {
    DirectoryTree copy;
    // `parents[level]` is the copy of the last node met at that level: the next node one level
    // deeper is its child.
    std::vector<DirectoryNode*> parents;
    ForEachWithLevel(tree, [&](const DirectoryNode& node, std::size_t level) {
        auto record = node.record() ? std::make_unique<EntryRecord>(*node.record())
                                    : std::make_unique<EntryRecord>();
        DirectoryNode* parent = level == 0 ? nullptr : parents[level - 1];
        DirectoryNode* made = copy.AddChildEntry(parent, node.title(), std::move(record));
        parents.resize(level + 1);
        parents[level] = made;
    });
    return copy;
}

vcard::ImportResult ImportVCardFileInto(const std::string& vcardPath, DirectoryTree& tree,
                                        const vcard::Progress& progress) {
    std::string bytes;
    {
        fileio::File file;
        if (!fileio::OpenExisting(vcardPath, fileio::OpenMode::ReadOnly, file) ||
            !fileio::ReadAll(file, bytes))
            throw DirectoryError(CannotOpenText(vcardPath));
    }
    // The file's lines measure how far the reading has come: each card tells the line it began on.
    const std::size_t lines =
        static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    vcard::CardImporter importer(tree, vcard::FallbackTitle(vcardPath));
    try {
        vcard::ForEachCard(bytes, [&](const vcard::Card& card) {
            importer.Add(card);
            if (progress && !progress(std::min(card.line, lines), lines))
                throw vcard::Cancelled{};
        });
    } catch (const vcard::FormatError& error) {
        throw vcard::VCardError(vcard::NotVCardText(vcardPath, error.line(), error.what()));
    }
    return std::move(importer.result());
}

} // namespace kalepo
