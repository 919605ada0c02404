#pragma once
// The search in the entries: every entry whose title or any of its eight fields holds a text.
// A text that is a telephone number is looked for by its digits (number_digits.h: "+33 6 12 34
// 56 78" finds "06.12.34.56.78"); any other text without regard to case or accents
// (search_fold.h: "ecole" finds "École"). The window lists the hits as the user types, and
// kalepo-cli's find prints them.
//
// A search of a whole directory has to keep up with typing, so the text is prepared once and
// an entry is tested without taking memory: its nine texts are read where the tree keeps them.

#include "directory/directory_tree.h"
#include "directory/number_digits.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalepo {

// The title and the eight fields, in the order in which a hit reports them.
enum class SearchField : unsigned char {
    Title,
    TelPrive,
    TelPro,
    TelFax,
    TelMobile,
    Mail,
    Web,
    Adresse,
    Notes
};
inline constexpr std::size_t kSearchFieldCount = 9;

// A set of fields: bit i stands for SearchField(i).
using SearchFields = std::uint16_t;
constexpr SearchFields FieldBit(SearchField field) {
    return static_cast<SearchFields>(1u << static_cast<unsigned>(field));
}
// The first field of a set that is not empty.
SearchField FirstField(SearchFields fields);

// The name the window gives the field ("Titre", "Tel privé"... as its boxes say), in UTF-8.
std::string_view SearchFieldLabel(SearchField field);
// The key kalepo-cli's JSON gives it, as its dump does ("title", "TelPrive"...).
std::string_view SearchFieldKey(SearchField field);
// The field's text in the node, code-page bytes.
std::string_view SearchFieldText(const DirectoryNode& node, SearchField field);

// One search text, prepared for any number of entries.
class EntryMatcher {
public:
    // `text`: code-page bytes; the blanks around it do not count.
    explicit EntryMatcher(std::string_view text, const DiallingPlan& plan = {});

    // Nothing to look for: no entry matches.
    bool empty() const { return !digits_ && folded_.empty(); }
    // The text is a number, looked for by its digits.
    bool byDigits() const { return digits_.has_value(); }

    bool matches(std::string_view text) const;
    // Where the first match in `text` lies, for marking it.
    std::optional<MatchSpan> find(std::string_view text) const;
    // The fields of the node that hold the text; none when no field does.
    SearchFields matchingFields(const DirectoryNode& node) const;

private:
    std::string folded_;
    // For each start of the folded text, the longest proper prefix that is also a suffix.
    std::vector<std::size_t> border_;
    // For a text of at most 255 bytes (all the window takes), the same as an automaton over the
    // stored bytes, the fold built in: next_[state * 256 + byte] is how much of the text ends
    // at that byte, one look-up per byte.
    std::vector<unsigned char> next_;
    std::optional<DigitMatcher> digits_;
};

struct EntryHit {
    const DirectoryNode* node;
    std::size_t index; // absolute
    SearchFields fields;
};

// A search of a whole tree in absolute order, run in steps of as many entries as the caller
// likes, so that a window can search between two keystrokes. The tree must keep its nodes
// between two steps: after any change of its structure, start a new search.
class EntrySearch {
public:
    EntrySearch(const DirectoryTree& tree, EntryMatcher matcher);

    // Tests up to `count` more entries, handing each hit to `found`; false once the last entry
    // has been tested.
    bool step(std::size_t count, const std::function<void(const EntryHit&)>& found);
    bool finished() const { return next_ == nullptr; }
    // Entries tested so far.
    std::size_t tested() const { return index_; }
    const EntryMatcher& matcher() const { return matcher_; }

private:
    EntryMatcher matcher_;
    const DirectoryNode* next_ = nullptr;
    std::size_t index_ = 0;
};

// Every hit of the whole tree, in absolute order.
void ForEachEntryHit(const DirectoryTree& tree, const EntryMatcher& matcher,
                     const std::function<void(const EntryHit&)>& found);

// The titles from the top of the tree down to the node's, code-page bytes.
std::vector<std::string_view> TitlePath(const DirectoryNode& node);

} // namespace kalepo
