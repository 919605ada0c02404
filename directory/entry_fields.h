#pragma once
// The eight texts of the entry on screen, in the code page, and their conversion to and from a
// record. Memo texts separate their lines with CR LF, as the record stores them.

#include "entry_record.h"

#include <string>

namespace kalepo {

struct EntryFields {
    std::string TelPrive;  // Edit1
    std::string TelPro;    // Edit2
    std::string TelFax;    // Edit3
    std::string TelMobile; // Edit4
    std::string Mail;      // Edit5
    std::string Web;       // Edit6
    std::string Adresse;   // Memo1
    std::string Notes;     // Memo2

    bool operator==(const EntryFields&) const = default;
};

// Fields into a record: each text cut to its field's capacity (a memo cut may fall between the
// CR and the LF of a line end); bytes beyond the new lengths stay as they are.
void StoreFields(EntryRecord& record, const EntryFields& fields);

// Record into fields: the six single-line texts unchanged; a memo stays empty when its text is
// only characters of code 32 or below, otherwise it takes the whole text with every line end
// made CR LF.
EntryFields ShowRecord(const EntryRecord& record);

// Every CR alone and LF alone made CR LF; CR LF pairs stay.
std::string NormalizeLineEnds(std::string_view text);

} // namespace kalepo
