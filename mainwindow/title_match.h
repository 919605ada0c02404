#pragma once
// Finding an entry by its title: the four matching rules and one search step over the tree.
// Texts are code-page bytes, as the tree holds them.
//
// A title may be of any length (a pair written elsewhere has no limit), so matching takes time
// in proportion to the title and the search text together, whatever they hold: the text is
// looked for with the Knuth-Morris-Pratt method, which never steps back in the title.

#include "directory/directory_tree.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalepo {

struct FindOptions {
    // The whole title, not a word within it, must equal the text.
    bool wholeWord = false;
    bool matchCase = false;
};

// One search text under one set of options, prepared once for any number of titles. Without
// match case only the 26 letters A to Z fold to a to z; every other character, accented
// capitals included, must match as it is.
class TitleMatcher {
public:
    TitleMatcher(std::string_view text, FindOptions options);

    // Whether `title` matches the search text.
    bool matches(std::string_view title) const;

private:
    char fold(char c) const;

    std::string text_;
    FindOptions options_;
    // For each start of the text, the length of its longest proper prefix that is also its
    // suffix: where to go on in the text after a mismatch.
    std::vector<std::size_t> border_;
};

// Whether `title` matches the search `text`.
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
