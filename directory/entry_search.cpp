/*
 * Matches one search text against the nine texts of each directory entry and walks a tree in
 * absolute order, reporting every entry with a hit. EntryMatcher either hands the work to a
 * DigitMatcher, when the text reads as a telephone number, or folds the text and builds a border
 * table for Knuth-Morris-Pratt. For texts of 1 to 255 bytes it also builds a byte-indexed
 * automaton that folds and advances in one look-up. EntrySearch keeps the next node and its
 * absolute index between steps, so the tree must not change between calls; ForEachEntryHit runs
 * one search to its end.
 */
#include "entry_search.h"

#include "directory/search_fold.h"

#include <algorithm>
#include <bit>

namespace kalepo {

namespace {

struct FieldNames {
    std::string_view label;
    std::string_view key;
};

constexpr FieldNames kFieldNames[kSearchFieldCount] = {
    {"Titre", "title"},    {"Tel privé", "TelPrive"},   {"Tel pro", "TelPro"},
    {"Tel Fax", "TelFax"}, {"Tel Mobile", "TelMobile"}, {"Mail", "Mail"},
    {"Web", "Web"},        {"Adresse", "Adresse"},      {"Notes", "Notes"},
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view WithoutBlanksAround(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

SearchField FirstField(SearchFields fields) {
    // Index of the lowest set bit: for 0b110 (TelPrive and TelPro) countr_zero gives 1,
    // SearchField::TelPrive. The set must not be empty, since an empty set gives the bit width,
    // which is no field.
    return static_cast<SearchField>(std::countr_zero(static_cast<unsigned>(fields)));
}

std::string_view SearchFieldLabel(SearchField field) {
    return kFieldNames[static_cast<std::size_t>(field)].label;
}

std::string_view SearchFieldKey(SearchField field) {
    return kFieldNames[static_cast<std::size_t>(field)].key;
}

std::string_view SearchFieldText(const DirectoryNode& node, SearchField field) {
    if (field == SearchField::Title)
        return node.title();
    // The title has no record field, so record fields are numbered one lower:
    // SearchField::TelPrive (1) reads RecordField 0.
    return node.text(static_cast<RecordField>(static_cast<unsigned>(field) - 1));
}

EntryMatcher::EntryMatcher(std::string_view text, const DiallingPlan& plan) {
    text = WithoutBlanksAround(text);
    // A text that reads as a number is matched by its digits only; the folded tables stay empty.
    if (std::optional<std::string> number = NumberToFind(text, plan)) {
        digits_.emplace(*number, plan);
        return;
    }
    folded_ = FoldedForSearch(text);
    border_.assign(folded_.size(), 0);
    // border_[i] is the longest proper prefix of folded_[0..i] that is also its suffix. For
    // "abab": at i=1 'b' differs from 'a', giving 0; at i=2 'a' matches, giving 1; at i=3 'b'
    // equals folded_[1], giving 2. Result: 0,0,1,2.
    for (std::size_t i = 1, k = 0; i < folded_.size(); ++i) {
        while (k > 0 && folded_[i] != folded_[k])
            k = border_[k - 1];
        if (folded_[i] == folded_[k])
            ++k;
        border_[i] = k;
    }
    const std::size_t size = folded_.size();
    // States must fit in an unsigned char, so only texts of 1 to 255 bytes get the automaton;
    // longer ones use the border table in find.
    if (size == 0 || size > 255)
        return;
    next_.assign(size * 256, 0);
    for (std::size_t state = 0; state < size; ++state) {
        for (unsigned byte = 0; byte < 256; ++byte) {
            unsigned char& next = next_[state * 256 + byte];
            // A raw byte advances when its folded form equals the next byte of the text. Otherwise
            // it takes the transition of the border state, already filled because border_[state-1]
            // < state. In state 0 a mismatch keeps the zero from assign. For "ab" in state 1, byte
            // 'a' differs from 'b', and border_[0] = 0 gives next_['a'] = 1.
            if (kSearchFold[byte] == static_cast<unsigned char>(folded_[state]))
                next = static_cast<unsigned char>(state + 1);
            else if (state > 0)
                next = next_[border_[state - 1] * 256 + byte];
        }
    }
}

std::optional<MatchSpan> EntryMatcher::find(std::string_view text) const {
    if (digits_)
        return digits_->find(text);
    const std::size_t size = folded_.size();
    // An empty matcher finds nothing, and a text shorter than the search text cannot hold it.
    if (size == 0 || size > text.size())
        return std::nullopt;
    // Knuth-Morris-Pratt over the folded bytes: never a step back in the text, whatever its
    // length (a title written elsewhere has no limit).
    if (!next_.empty()) {
        const unsigned char* next = next_.data();
        std::size_t state = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            state = next[state * 256 + static_cast<unsigned char>(text[i])];
            // The match ends at i, so a 3-byte match ending at i=5 starts at 3.
            if (state == size)
                return MatchSpan{i + 1 - size, size};
        }
        return std::nullopt;
    }
    std::size_t k = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Used only for search texts over 255 bytes: each byte is folded here, then the classic
        // KMP step follows.
        const char c = FoldForSearch(text[i]);
        while (k > 0 && c != folded_[k])
            k = border_[k - 1];
        if (c == folded_[k] && ++k == size)
            return MatchSpan{i + 1 - size, size};
    }
    return std::nullopt;
}

bool EntryMatcher::matches(std::string_view text) const {
    if (digits_)
        return digits_->matches(text);
    return find(text).has_value();
}

// All nine fields are tested, even after the first hit, so the hit can report every field that
// holds the text.
SearchFields EntryMatcher::matchingFields(const DirectoryNode& node) const {
    SearchFields fields = 0;
    for (std::size_t f = 0; f < kSearchFieldCount; ++f) {
        const auto field = static_cast<SearchField>(f);
        if (matches(SearchFieldText(node, field)))
            fields |= FieldBit(field);
    }
    return fields;
}

EntrySearch::EntrySearch(const DirectoryTree& tree, EntryMatcher matcher)
    : matcher_(std::move(matcher)) {
    // With an empty tree or an empty matcher, next_ stays null: step returns false at once and
    // finished() is true.
    if (tree.topLevelCount() > 0 && !matcher_.empty())
        next_ = tree.topLevel(0);
}

bool EntrySearch::step(std::size_t count, const std::function<void(const EntryHit&)>& found) {
    for (; next_ && count > 0; --count) {
        if (const SearchFields fields = matcher_.matchingFields(*next_))
            found(EntryHit{next_, index_, fields});
        next_ = DirectoryTree::NextInOrder(next_);
        // Counts every entry tested, hit or not, which makes index_ the absolute index of the
        // entry just tested.
        ++index_;
    }
    return next_ != nullptr;
}

void ForEachEntryHit(const DirectoryTree& tree, const EntryMatcher& matcher,
                     const std::function<void(const EntryHit&)>& found) {
    EntrySearch search(tree, matcher);
    // A count one above the number of entries tests the whole tree in the first step, which then
    // returns false.
    while (search.step(tree.EntryCount() + 1, found)) {
    }
}

std::vector<std::string_view> TitlePath(const DirectoryNode& node) {
    std::vector<std::string_view> path;
    // Collected from the node up through its parents, then reversed so that the top title comes
    // first.
    for (const DirectoryNode* at = &node; at; at = at->parent())
        path.push_back(at->title());
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace kalepo
