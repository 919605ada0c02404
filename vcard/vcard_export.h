#pragma once
// The directory as vCard 3.0 text: one card per entry, in the tree's order.

#include "directory/directory_tree.h"
#include "vcard_progress.h"

#include <functional>
#include <string>
#include <string_view>

namespace kalepo::vcard {

// Calls `onCard(uid, card)` for each entry, in the tree's order, with the card's text: UTF-8, CR
// LF line ends, lines folded at 75 octets, values escaped. Empty fields are left out. Every card
// has a UID (vcard_uid.h) and a non-empty FN, and keeps its place in the tree twice: in
// CATEGORIES (always written, empty for a top-level entry) for programs that show categories, and
// in X-KALEPO-ORDER and X-KALEPO-PARENT for programs that re-sort cards and drop empty properties.
// `progress`, when given, hears of the entries written now and then and may stop the export
// (Cancelled).
void ForEachExportedCard(const DirectoryTree& tree,
                         const std::function<void(std::string_view, std::string_view)>& onCard,
                         const Progress& progress = {});

// Every card, one after another.
std::string ExportVCards(const DirectoryTree& tree, const Progress& progress = {});

// One path component of CATEGORIES for a title (code-page bytes), escaped.
std::string PathComponent(std::string_view title);

} // namespace kalepo::vcard
