/*
 * Builds the table of the record's eight fields, each row made by Row from a pointer to an
 * EntryRecord member, which supplies the field's capacity and plain functions reading and writing
 * its text. FieldForProperty searches that table to pick the field an imported property goes to,
 * from its TYPE values.
 */
#include "vcard_mapping.h"

#include "vcard_text.h"

#include <type_traits>
#include <utility>

namespace kalepo::vcard {

namespace {

template <auto Member> std::string_view Get(const EntryRecord& record) {
    return (record.*Member).text();
}
template <auto Member> void Set(EntryRecord& record, std::string_view text) {
    (record.*Member).assign(text);
}
// Strips const and reference from the member access so that the field type's own capacity can be
// read.
template <auto Member>
using FieldType = std::remove_cvref_t<decltype(std::declval<EntryRecord&>().*Member)>;

template <auto Member>
constexpr FieldMapping Row(std::string_view label, std::string_view property,
                           std::string_view types, std::string_view importType, int importRank,
                           bool multiLine = false, std::size_t component = 0,
                           std::size_t components = 1, std::string_view asTyped = {}) {
    // Get and Set are instantiated once per member, so each row holds plain function pointers with
    // no state.
    return {label,        property,    types,      importType, importRank,
            multiLine,    component,   components, asTyped,    FieldType<Member>::capacity,
            &Get<Member>, &Set<Member>};
}

} // namespace

const std::array<FieldMapping, kFieldCount> kFieldMappings = {
    Row<&EntryRecord::TelPrive>("Tel privé", "TEL", "home,voice", "", 0),
    Row<&EntryRecord::TelPro>("Tel pro", "TEL", "work,voice", "work", 2),
    Row<&EntryRecord::TelFax>("Tel Fax", "TEL", "fax", "fax", 0),
    Row<&EntryRecord::TelMobile>("Tel Mobile", "TEL", "cell", "cell", 1),
    Row<&EntryRecord::Mail>("Mail", "EMAIL", "internet", "", 0),
    Row<&EntryRecord::Web>("Web", kWebProperty, "", "", 0),
    Row<&EntryRecord::Adresse>("Adresse", "ADR", "", "", 0, true, 2, kAddressComponents, "LABEL"),
    Row<&EntryRecord::Notes>("Notes", "NOTE", "", "", 0, true),
};

const FieldMapping* FieldForProperty(std::string_view property,
                                     std::span<const std::string> types) {
    const FieldMapping* chosen = nullptr;
    const FieldMapping* fallback = nullptr;
    for (const FieldMapping& row : kFieldMappings) {
        if (!SameBytes(row.property, property))
            continue;
        // A row without an import type is only remembered, never chosen by type.
        if (row.importType.empty()) {
            fallback = &row;
            continue;
        }
        for (const std::string& type : types) {
            // Example: TEL with types work and fax matches TelPro (rank 2) and TelFax (rank 0), so
            // TelFax wins.
            if (SameBytes(type, row.importType) && (!chosen || row.importRank < chosen->importRank))
                chosen = &row;
        }
    }
    // A TEL naming none of the rows' types falls back to TelPrive; a property no row names gives
    // null.
    return chosen ? chosen : fallback;
}

} // namespace kalepo::vcard
