#include "mainwindow/vcard_work.h"

#include "vcard/vcard_files.h"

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
    return vcard::ImportVCardBytes(vcard::ReadVCardFile(vcardPath), vcardPath, tree, progress);
}

} // namespace kalepo
