#pragma once
// A card's content lines as written, for patching a card in place: each line unfolded and kept
// byte for byte, with where its name and value are, so that a line can be kept, have its value
// replaced, or go, while every other line stays as it was.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kalepo::sync {

struct ContentLine {
    std::string text;        // unfolded, without its line end
    std::string name;        // upper case, without its group; empty for a line that is no property
    std::size_t nameEnd = 0; // where the name ends in `text` (parameters or ':' follow)
    std::size_t colon = 0;   // the ':' before the value (outside double quotes)
};

// The lines of one card's text (BEGIN:VCARD to END:VCARD), unfolded; blank lines are dropped.
std::vector<ContentLine> SplitContentLines(std::string_view card);

// A property line of our own making.
ContentLine MakeLine(std::string_view name, std::string_view parameters, std::string_view value);

// The line with a new value. Its group, name and parameters stay, but for those that said how the
// old value was written (VALUE, ENCODING, CHARSET, 2.1's bare encodings) or that repeated it
// (4.0's LABEL): the new value is plain escaped text.
ContentLine WithValue(const ContentLine& line, std::string_view value);

// The card's text again, each line folded at 75 octets, CR LF line ends.
std::string JoinContentLines(const std::vector<ContentLine>& lines);

} // namespace kalepo::sync
