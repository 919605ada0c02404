/*
 * Matches a search text against code-page titles and finds the first matching node in the tree. A
 * TitleMatcher folds its text once and, unless whole-word is set, builds the border table that
 * matches() uses after a mismatch so it never rereads the title. TitleMatches builds a matcher for
 * one title, while FindTitle builds one and reuses it for every node from start on.
 */
#include "mainwindow/title_match.h"

#include <algorithm>

namespace kalepo {

namespace {

char FoldAsciiCapital(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

TitleMatcher::TitleMatcher(std::string_view text, FindOptions options)
    : text_(text), options_(options), border_(text.size(), 0) {
    for (char& c : text_)
        c = fold(c);
    if (options_.wholeWord)
        return;
    // For the text "abab" the border table is 0,0,1,2: after "aba" matched, a mismatch goes on
    // from k=1.
    for (std::size_t i = 1, k = 0; i < text_.size(); ++i) {
        while (k > 0 && text_[i] != text_[k])
            k = border_[k - 1];
        if (text_[i] == text_[k])
            ++k;
        border_[i] = k;
    }
}

char TitleMatcher::fold(char c) const {
    return options_.matchCase ? c : FoldAsciiCapital(c);
}

bool TitleMatcher::matches(std::string_view title) const {
    if (options_.wholeWord) {
        // The border table is never built in this mode; title bytes are folded here, and text_ was
        // folded in the constructor.
        return title.size() == text_.size() &&
               std::equal(title.begin(), title.end(), text_.begin(),
                          [this](char a, char b) { return fold(a) == b; });
    }
    // An empty text matches every title.
    if (text_.empty())
        return true;
    if (text_.size() > title.size())
        return false;
    std::size_t k = 0; // characters of the text matched so far
    for (const char raw : title) {
        const char c = fold(raw);
        while (k > 0 && c != text_[k])
            k = border_[k - 1];
        if (c == text_[k] && ++k == text_.size())
            return true;
    }
    return false;
}

bool TitleMatches(std::string_view title, std::string_view text, FindOptions options) {
    return TitleMatcher(text, options).matches(title);
}

std::optional<FoundTitle> FindTitle(const DirectoryTree& tree, std::size_t start,
                                    std::string_view text, FindOptions options) {
    const std::size_t count = tree.EntryCount();
    // A start past the last entry gives nothing before NodeAtIndex is asked for it.
    if (start >= count)
        return std::nullopt;
    const TitleMatcher matcher(text, options);
    // One jump to the start, then node after node in absolute order.
    const DirectoryNode* node = tree.NodeAtIndex(static_cast<long long>(start));
    for (std::size_t i = start; node; ++i, node = DirectoryTree::NextInOrder(node)) {
        if (matcher.matches(node->title()))
            return FoundTitle{i, node};
    }
    return std::nullopt;
}

} // namespace kalepo
