#pragma once
// Control characters in text read from a vCard file. A card is data from elsewhere: a line break
// in a telephone number would reach the modem as a second command, a form feed the printer as a
// new page, an escape sequence the terminal. Imports keep only what each kind of field can hold.

#include <cstddef>
#include <string>
#include <string_view>

namespace kalepo::vcard {

// A title or a one-line field (the numbers, the mail and web addresses) holds no control
// character; a memo (the address, the notes) keeps its CR LF line ends and its TABs.
enum class TextShape { OneLine, Memo };

// What cleaning a text did.
struct ControlsCleaned {
    std::size_t lineBreaks = 0; // one-line text: line ends (CR LF, CR or LF) made one space each
    std::size_t tabs = 0;       // one-line text: TABs made spaces
    std::size_t removed = 0;    // any other control character, dropped
    bool any() const { return lineBreaks + tabs + removed > 0; }
};

// A control character of the code page: codes below 32, DEL, and the five codes the code page
// leaves undefined, which stand for Unicode's C1 controls (U+0081, U+008D, U+008F, U+0090,
// U+009D).
bool IsControlByte(unsigned char byte);

// Cleans code-page text in place, as `shape` says. A memo's lone CR or LF (which the import
// makes CR LF beforehand) counts as a control character.
ControlsCleaned CleanControls(std::string& bytes, TextShape shape);

} // namespace kalepo::vcard
