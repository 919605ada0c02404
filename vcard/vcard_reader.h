#pragma once
// Reading a vCard file (2.1, 3.0 or 4.0) into cards of properties: lines unfolded, quoted-
// printable and character sets decoded, groups and parameters taken apart. What the properties
// mean is the importer's business.

#include "vcard_text.h"

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kalepo::vcard {

struct Property {
    std::string name;               // upper case, without its group ("item1.TEL" gives "TEL")
    std::vector<std::string> types; // lower case, from TYPE= and from 2.1's bare parameters
    std::string label;              // a 4.0 address's LABEL parameter, as plain text
    std::string value;              // UTF-8, still escaped
    // How much the card prefers it among values of its kind: 1 the most, 0 not said. 2.1's bare
    // PREF and 3.0's TYPE=pref say 1; 4.0 writes PREF=1 to PREF=100.
    int pref = 0;
};

// A character set a value declared that the reader does not know; the value was read the usual
// way (UTF-8 when it is valid UTF-8, else Windows-1252).
struct UnknownCharset {
    std::string name; // as the file writes it
    bool readAsUtf8 = false;
};

struct Card {
    std::size_t line = 0; // the line of its BEGIN:VCARD, counted from 1
    Escapes escapes = Escapes::Modern;
    std::vector<Property> properties;
    // Each unknown character set once, only when a value in it had bytes beyond ASCII, which it
    // could have meant otherwise.
    std::vector<UnknownCharset> unknownCharsets;
    // Properties (upper case, each once) whose BASE64 value is not text, left out.
    std::vector<std::string> binaryText;
    // PHOTO, LOGO, SOUND and KEY (each once) whose value was BASE64 data, binary by nature and
    // left out.
    std::vector<std::string> binaryData;
    // The lines (counted from 1) of cards found inside the card, 2.1's AGENT, left out.
    std::vector<std::size_t> nestedCards;
    // The lines inside the card that are not properties (no ":" after a name), left out.
    std::vector<std::size_t> malformedLines;
};

// What the file held besides its cards, told by line (counted from 1) and left out.
struct FileNote {
    enum Kind {
        StrayLine, // a line between cards
        CutShort,  // a card begun there and not ended: the file ended, or a new card began
    };
    Kind kind;
    std::size_t line;
};

// A file that is not vCard. `line` counts from 1.
class FormatError : public std::runtime_error {
public:
    FormatError(std::size_t line, const std::string& reason)
        : std::runtime_error(reason), line_(line) {}
    std::size_t line() const { return line_; }

private:
    std::size_t line_;
};

// The cards of a file, in order, one at a time: `onCard` sees each card as soon as it is read, so
// that a large file is never held as cards all at once. A file is vCard when its first line that
// is not blank begins a card and at least one card is whole; otherwise it is a FormatError (which
// may come after some cards were seen). Then a line between cards, or a card cut short (the file
// ends, or a BEGIN:VCARD comes, before its END:VCARD) goes to `onNote` and the other cards are
// read. A BEGIN:VCARD right after an empty AGENT property begins a card inside the card (2.1).
// Lines inside a card that are not properties, properties of binary data and cards inside the
// card are left out and noted on the card; a BASE64 value that decodes to text is read as text.
void ForEachCard(std::string_view fileBytes, const std::function<void(const Card&)>& onCard,
                 const std::function<void(const FileNote&)>& onNote = {});
// The same, all cards at once; the file's notes are not kept.
std::vector<Card> ReadCards(std::string_view fileBytes);

inline constexpr std::string_view kBeginExpected = "BEGIN:VCARD attendu";
inline constexpr std::string_view kEndMissing = "fiche sans END:VCARD";
inline constexpr std::string_view kNoCard = "aucune fiche";

} // namespace kalepo::vcard
