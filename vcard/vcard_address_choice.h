#pragma once
// A card may give an address twice: from its parts (ADR) and as typed (LABEL, or 4.0's LABEL
// parameter). Programs fill the two differently: most write the same address both ways, some
// write in LABEL only a name for the address ("BusinessOffice"), some put in it a line the parts
// have no room for (a name, a mail drop). Which goes in the field, and whether the other says
// something more and goes to the notes.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kalepo::vcard {

// The kind an ADR or a LABEL says it is of, from its types: home, work, both, or not said.
enum class AddressKind : unsigned char { Unsaid = 0, Home = 1, Work = 2, HomeAndWork = 3 };
AddressKind KindOfAddress(std::span<const std::string> types);

// Pairs each LABEL with an ADR of the same kind, taken in order; then a LABEL or an ADR of no
// said kind with any left, in order. Into `labelOf`: for each ADR, the index of its LABEL or
// kNoLabel. Linear in the number of both.
inline constexpr std::size_t kNoLabel = static_cast<std::size_t>(-1);
void PairLabels(std::span<const AddressKind> adrs, std::span<const AddressKind> labels,
                std::vector<std::size_t>& labelOf);

struct AddressChoice {
    bool typedFirst; // the text as typed goes first (into the field), else the one of the parts
    bool keepOther;  // the other says something the first does not: it follows (in the notes)
};
// The two texts compared by their words (letters and digits, case aside): one whose words the
// other has says nothing more. Else the fuller, the one of more words, goes first; the text as
// typed when they are as full, since it keeps the writer's layout. `asTyped` says something
// (not blanks and separators only).
AddressChoice ChooseAddress(std::string_view fromParts, std::string_view asTyped);

} // namespace kalepo::vcard
