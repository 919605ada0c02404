#pragma once
// What fitting a card's text into an entry takes, each step noted as the import reports it: the
// code page, the control characters a text of that shape may not hold, the field's capacity.
// The import and the sync both fit texts this way.

#include "vcard_controls.h"
#include "vcard_import.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kalepo::vcard {

Change Noted(Change::Kind kind, std::string_view label, std::size_t count = 0,
             std::size_t capacity = 0, std::string labels = {});

// A text in the code page into `out`, with what that took noted in `changes`.
void Converted(std::string_view utf8, std::string_view label, std::vector<Change>& changes,
               std::string& out);
std::string Converted(std::string_view utf8, std::string_view label, std::vector<Change>& changes);

// Drops the control characters a text of that shape may not hold, noting what went.
void WithoutControls(std::string& bytes, TextShape shape, std::string_view label,
                     std::vector<Change>& changes);

// Cuts the text to the field's capacity, noting it.
void CutTo(std::string& bytes, std::size_t capacity, std::string_view label,
           std::vector<Change>& changes);

} // namespace kalepo::vcard
