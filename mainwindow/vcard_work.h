#pragma once
// The window's vCard work, without the window: cards of a file added to a side copy of the
// directory on screen, so that a failed or cancelled import leaves the directory as it was.

#include "directory/directory_tree.h"
#include "vcard/vcard_import.h"
#include "vcard/vcard_progress.h"

#include <string>

namespace kalepo {

// A copy of the tree, node by node, records included, in the same order and shape.
DirectoryTree CopyTree(const DirectoryTree& tree);

// Reads the vCard file at `vcardPath` and adds its cards to `tree` as kalepo-cli's import-vcard
// adds them to a directory (a card without CATEGORIES under an entry named after the file).
// Nothing is saved. `progress` hears of the lines read after each card and may stop the import
// (vcard::Cancelled, with `tree` holding the cards added so far: the caller drops it). A file
// that cannot be read raises DirectoryError, one that is not vCard vcard::VCardError, both with
// the tool's texts.
vcard::ImportResult ImportVCardFileInto(const std::string& vcardPath, DirectoryTree& tree,
                                        const vcard::Progress& progress = {});

} // namespace kalepo
