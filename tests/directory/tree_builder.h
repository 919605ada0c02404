#pragma once
// Small trees for tests, written as outline text ("A\n\tA1\n\tA2\nB").

#include "directory/directory_file.h"
#include "directory/entry_fields.h"

#include <string>

namespace kalepo::testing {

// Parses the outline and gives every node a record whose TelPrive is its title.
inline DirectoryTree MakeTree(std::string_view outline) {
    DirectoryTree tree = ParseOutline(outline);
    for (std::size_t i = 0; i < tree.EntryCount(); ++i) {
        DirectoryNode* node = tree.NodeAtIndex(static_cast<long long>(i));
        auto record = std::make_unique<EntryRecord>();
        record->TelPrive.assign(node->title());
        tree.SetRecord(node, std::move(record));
    }
    return tree;
}

// Titles in absolute order, each preceded by its level in dots: "A .A1 .A2 B".
inline std::string Shape(const DirectoryTree& tree) {
    std::string shape;
    for (std::size_t i = 0; i < tree.EntryCount(); ++i) {
        const DirectoryNode* node = tree.NodeAtIndex(static_cast<long long>(i));
        if (!shape.empty())
            shape += ' ';
        shape += std::string(static_cast<std::size_t>(node->level()), '.') + node->title();
    }
    return shape;
}

} // namespace kalepo::testing
