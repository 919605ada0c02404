#pragma once
// What a card says of its person that no field of an entry holds: the organisation, the job, the
// birthday, the nickname… Each goes to the notes on a line of its own behind its label, so that
// an import drops nothing a person wrote on the card. Pictures, sounds and keys can go nowhere:
// the import's report names them.
//
// What a card keeps for its own bookkeeping (VERSION, PRODID, REV, UID, CLASS, SORT-STRING, a
// program's X- properties) and what only a machine reads (GEO, TZ, LANG, GENDER, MAILER) is
// nothing a person wrote, and stays out of the notes, whose 255 characters are kept for what is.

#include "vcard_text.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kalepo::vcard {

struct FactMapping {
    std::string_view property;
    // The line's label in the notes and in the import's report (UTF-8), in the style of the
    // window's own labels.
    std::string_view label;
    enum Shape {
        Text,  // one text
        List,  // texts between commas (NICKNAME), joined by ", "
        Parts, // parts between semicolons (ORG: name; unit; …), joined by ", "
        Date,  // an ISO 8601 date, written as the French read one ("15/04/1996")
    };
    Shape shape;
};

// In the order the notes list them: who the person works for and as what, then the person.
inline constexpr std::size_t kFactCount = 7;
extern const std::array<FactMapping, kFactCount> kFactMappings;

// The row of a property (upper case), or none.
const FactMapping* FactForProperty(std::string_view property);

// The value (still escaped) as the notes' line shows it after its label; empty when it says
// nothing.
std::string FactText(const FactMapping& fact, std::string_view value, Escapes escapes);

// PHOTO, LOGO, SOUND and KEY: data for a program, in a form no field holds.
bool HasNoField(std::string_view property);

} // namespace kalepo::vcard
