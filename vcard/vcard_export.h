#pragma once
// The directory as vCard 3.0 text: one card per entry, in the tree's order.

#include "directory/directory_tree.h"
#include "vcard_progress.h"

#include <string>

namespace kalepo::vcard {

// UTF-8, CR LF line ends, lines folded at 75 octets, values escaped. Empty fields are left out;
// CATEGORIES is always written (empty for a top-level entry) so that an import puts every entry
// back in its place. `progress`, when given, hears of the entries written now and then and may
// stop the export (Cancelled).
std::string ExportVCards(const DirectoryTree& tree, const Progress& progress = {});

// One path component of CATEGORIES for a title (code-page bytes), escaped.
std::string PathComponent(std::string_view title);

} // namespace kalepo::vcard
