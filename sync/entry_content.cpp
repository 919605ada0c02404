/*
 * Converts between a directory node and the EntryContent a sync compares, and writes content back
 * to a node only where it differs. ContentOf and RecordOf walk the same kFieldMappings table in
 * index order, so position i of EntryContent::fields always pairs with mapping i's getter and
 * setter. SetContent reads the node back through ContentOf before deciding whether to touch its
 * record, and CopyTree rebuilds a tree by following the order of its walk.
 */
#include "sync/entry_content.h"

#include "vcard/vcard_mapping.h"

#include <algorithm>
#include <memory>

namespace kalepo::sync {

// The loops below index kFieldMappings with the sync's own field count, so the build stops here if
// the two counts ever disagree.
static_assert(kFieldCount == vcard::kFieldCount);

EntryContent ContentOf(const DirectoryNode& node) {
    EntryContent content;
    content.title = node.title();
    const EntryRecord record = node.record();
    for (std::size_t i = 0; i < kFieldCount; ++i)
        content.fields[i] = vcard::kFieldMappings[i].get(record);
    return content;
}

EntryRecord RecordOf(const EntryContent& content) {
    // Value-initialised so that any part of the record no mapping sets starts zeroed rather than
    // undetermined.
    EntryRecord record{};
    for (std::size_t i = 0; i < kFieldCount; ++i)
        vcard::kFieldMappings[i].set(record, content.fields[i]);
    return record;
}

void SetContent(DirectoryTree& tree, DirectoryNode* node, const EntryContent& content) {
    if (node->title() != content.title)
        tree.SetTitle(node, content.title);
    // The comparison is made on the mapped fields rather than on whole records, so SetRecord is
    // called only when at least one field seen by the sync differs.
    const EntryContent now = ContentOf(*node);
    if (now.fields != content.fields)
        tree.SetRecord(node, RecordOf(content));
}

std::vector<std::string> TitlePath(const DirectoryNode* node) {
    std::vector<std::string> path;
    // Climbs parent links until the null above the top level, collecting the node's own title
    // first; the reverse then puts the top level first, so a node C under B under A gives A, B, C.
    // A null node gives an empty path.
    for (; node; node = node->parent())
        path.push_back(node->title());
    std::reverse(path.begin(), path.end());
    return path;
}

DirectoryTree CopyTree(const DirectoryTree& tree) {
    DirectoryTree copy;
    std::vector<DirectoryNode*> parents; // the copy's node at each level of the walk
    ForEachWithLevel(tree, [&](const DirectoryNode& node, std::size_t level) {
        // With a walk that visits each node after its parent, cutting the stack to the node's
        // level drops the deeper nodes already done, so back() is the copy of this node's parent:
        // after A at level 0 and its child B at level 1, a sibling C at level 1 cuts the stack to
        // one and goes under A's copy.
        parents.resize(level);
        DirectoryNode* made =
            copy.AddChildEntry(level == 0 ? nullptr : parents.back(), node.title(),
                               std::make_unique<EntryRecord>(node.record()));
        parents.push_back(made);
    });
    return copy;
}

} // namespace kalepo::sync
