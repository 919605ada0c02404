#pragma once
// An entry of the tree as a sync sees it, and back.

#include "directory/directory_tree.h"
#include "sync/sync_types.h"

#include <string>
#include <vector>

namespace kalepo::sync {

EntryContent ContentOf(const DirectoryNode& node);
// A fresh record holding the content's fields, each cut to its capacity.
EntryRecord RecordOf(const EntryContent& content);
// Gives the node the content's title and fields (only what differs).
void SetContent(DirectoryTree& tree, DirectoryNode* node, const EntryContent& content);

// The titles from the top level down to the node itself.
std::vector<std::string> TitlePath(const DirectoryNode* node);

// A tree of the same entries, titles and records, for a run that must leave the tree as it is.
DirectoryTree CopyTree(const DirectoryTree& tree);

} // namespace kalepo::sync
