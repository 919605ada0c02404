#pragma once
// How an entry and a vCard correspond: one table of the record's fields, read by the export to
// write each field and by the import to find the field of each property.
//
//   title             FN, and N with the whole title as family name
//   place in the tree CATEGORIES: the ancestors' titles joined by "/"
//   the eight fields  the table below
//   the notes besides what a card says that no field holds (ORG, TITLE, BDAY…: vcard_facts.h)

#include "directory/entry_record.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace kalepo::vcard {

struct FieldMapping {
    // The field's label in the window; it labels extra values in the notes and the import's
    // report.
    std::string_view label;
    std::string_view property;
    // The TYPE parameter written on export.
    std::string_view types;
    // The type that sends a property to this field on import (several properties share TEL);
    // empty for the field that takes the property when no other row's type is there.
    std::string_view importType;
    // Among rows of the same property whose type a card names, the lowest rank wins: a work fax
    // is a fax, a work mobile a mobile.
    int importRank;
    // Lines separated by CR LF, as the window's memos hold them.
    bool multiLine;
    // Structured values: the field is component `component` of `components` (ADR's street).
    std::size_t component;
    std::size_t components;
    // A second property that carries the text as typed (ADR's LABEL); empty when none.
    std::string_view asTyped;
    std::size_t capacity;
    std::string_view (*get)(const EntryRecord&);
    void (*set)(EntryRecord&, std::string_view);
};

inline constexpr std::size_t kFieldCount = 8;
extern const std::array<FieldMapping, kFieldCount> kFieldMappings;

inline constexpr std::string_view kNamedProperty = "FN";
inline constexpr std::string_view kNameProperty = "N";
inline constexpr std::string_view kOrganisationProperty = "ORG";
inline constexpr std::string_view kWebProperty = "URL";
inline constexpr std::string_view kPlaceProperty = "CATEGORIES";
// Kept by programs that rewrite cards (they keep extension properties and drop empty ones), so
// that the tree and the exact titles come back after them: the entry's place in the export,
// counted from 1 in depth-first order, its parent's (only below the top level), and the exact
// title where FN holds a stand-in (an empty title: some programs drop a card with an empty FN),
// between double quotes so that the value is never empty.
inline constexpr std::string_view kUidProperty = "UID";
inline constexpr std::string_view kOrderProperty = "X-KALEPO-ORDER";
inline constexpr std::string_view kParentProperty = "X-KALEPO-PARENT";
inline constexpr std::string_view kExactTitleProperty = "X-KALEPO-TITLE";
inline constexpr std::string_view kStandInTitle = "(sans titre)";
inline constexpr std::string_view kTitleLabel = "Titre";
inline constexpr std::string_view kPlaceLabel = "Catégories";

// N's five parts: family; given; additional; prefixes; suffixes.
inline constexpr std::size_t kNameComponents = 5;
// ADR's seven: post office box; extended; street; locality; region; postal code; country.
inline constexpr std::size_t kAddressComponents = 7;

// The row that takes a property with these types, or none.
const FieldMapping* FieldForProperty(std::string_view property, std::span<const std::string> types);

// Titles in CATEGORIES are joined by "/"; a "/" inside a title is written as U+2215 (DIVISION
// SLASH), which the code page cannot hold, so it can only mean a "/" of the title. An empty title
// is written as one space, which no title starts with, so that the path of one empty title differs
// from the empty path of a top-level entry.
inline constexpr char kPathSeparator = '/';
inline constexpr std::string_view kSlashInTitle = "\xE2\x88\x95";
inline constexpr std::string_view kEmptyTitleInPath = " ";

} // namespace kalepo::vcard
