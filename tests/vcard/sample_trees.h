#pragma once
// Directories for the vCard tests: entries in every shape the tree allows, and the check that two
// trees hold the same titles, shape and fields byte for byte.

#include "directory/directory_tree.h"

#include <initializer_list>
#include <memory>
#include <string_view>

namespace kalepo::vcard {

// A record with the fields given in the record's order (TelPrive first), the others empty.
std::unique_ptr<EntryRecord> Record(std::initializer_list<std::string_view> fields);

// Texts that need each escape and fold, empty titles, "/" in titles, siblings of the same title
// with children of their own, every printable byte of the code page, fields at full capacity.
DirectoryTree AwkwardTree();

void ExpectSameTree(const DirectoryTree& a, const DirectoryTree& b);

} // namespace kalepo::vcard
