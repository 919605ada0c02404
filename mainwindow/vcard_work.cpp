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
        auto record = std::make_unique<EntryRecord>(node.record());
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
    try {
        return vcard::ImportText(bytes, vcard::FallbackTitle(vcardPath), tree, progress);
    } catch (const vcard::FormatError& error) {
        throw vcard::VCardError(vcard::NotVCardText(vcardPath, error.line(), error.what()));
    }
}

} // namespace kalepo
