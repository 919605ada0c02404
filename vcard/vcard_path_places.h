#pragma once
// The entries a CATEGORIES path names, found or made. A path is matched title by title against
// the last child of that title, so that a file written in depth-first order finds each entry's
// own parent even among siblings of the same title. An entry made only because a path named it
// is a placeholder: the card of that very entry, met later (cards may come in any order), fills
// it instead of making a second entry of the same title.

#include "directory/directory_tree.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kalepo::vcard {

class PathPlaces {
public:
    explicit PathPlaces(DirectoryTree& tree) : tree_(tree) {}

    // The entry the path names (none for the empty path: the top level); entries of the path
    // that are missing are made, as placeholders unless `placeholders` is false.
    DirectoryNode* Find(const std::vector<std::string>& path, bool placeholders = true);

    // Adds an entry under `parent` (the top level when none), or gives the record to the
    // placeholder of that title there.
    // The tree keeps a copy of the record.
    DirectoryNode* Add(DirectoryNode* parent, std::string_view title, const EntryRecord& record);

    // Whether a placeholder of that title waits under `parent` (the top level when none).
    bool Awaits(const DirectoryNode* parent, std::string_view title) const {
        return placeholders_.contains(Key{parent, title});
    }

private:
    // A child by its parent and a view of its own title: a node never moves in memory and the
    // import renames none.
    struct Key {
        const DirectoryNode* parent;
        std::string_view title;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    DirectoryNode* LastOfTitle(const DirectoryNode* parent, std::string_view title);

    DirectoryTree& tree_;
    std::unordered_map<Key, DirectoryNode*, KeyHash> byTitle_;
    std::unordered_map<const DirectoryNode*, std::size_t> indexedChildren_;
    // Placeholders not filled yet. One per parent and title at most: a path finds the one there
    // is before it would make another.
    std::unordered_map<Key, DirectoryNode*, KeyHash> placeholders_;
};

} // namespace kalepo::vcard
