#include "mainwindow/title_match.h"

#include <algorithm>
#include <functional>

namespace kalepo {

namespace {

char FoldAsciiCapital(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameFolded(char a, char b) {
    return FoldAsciiCapital(a) == FoldAsciiCapital(b);
}

} // namespace

bool TitleMatches(std::string_view title, std::string_view text, FindOptions options) {
    if (options.wholeWord) {
        if (options.matchCase)
            return title == text;
        return title.size() == text.size() &&
               std::equal(title.begin(), title.end(), text.begin(), SameFolded);
    }
    if (options.matchCase)
        return title.find(text) != std::string_view::npos;
    return std::search(title.begin(), title.end(), text.begin(), text.end(), SameFolded) !=
           title.end();
}

std::optional<FoundTitle> FindTitle(const DirectoryTree& tree, std::size_t start,
                                    std::string_view text, FindOptions options) {
    const std::size_t count = tree.EntryCount();
    if (start >= count)
        return std::nullopt;
    // One jump to the start, then node after node in absolute order.
    const DirectoryNode* node = tree.NodeAtIndex(static_cast<long long>(start));
    for (std::size_t i = start; node; ++i, node = DirectoryTree::NextInOrder(node)) {
        if (TitleMatches(node->title(), text, options))
            return FoundTitle{i, node};
    }
    return std::nullopt;
}

} // namespace kalepo
