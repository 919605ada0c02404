#pragma once
// Finding an entry by its title: the four matching rules and one search step over the tree.
// Texts are code-page bytes, as the tree holds them.

#include "directory/directory_tree.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace kalepo {

struct FindOptions {
    // The whole title, not a word within it, must equal the text.
    bool wholeWord = false;
    bool matchCase = false;
};

// Whether `title` matches the search `text`. Without match case only the 26 letters A to Z fold
// to a to z; every other character, accented capitals included, must match as it is.
bool TitleMatches(std::string_view title, std::string_view text, FindOptions options);

struct FoundTitle {
    std::size_t index; // absolute
    const DirectoryNode* node;
};

// The first node, from absolute index `start` on, whose title matches; none when no node from
// `start` to the last one does. Never wraps to the first node.
std::optional<FoundTitle> FindTitle(const DirectoryTree& tree, std::size_t start,
                                    std::string_view text, FindOptions options);

} // namespace kalepo
