#pragma once
// The directory as JSON text in UTF-8, for users' scripts.

#include "directory/directory_tree.h"

#include <string>

namespace kalepo {

// An array of the top-level nodes; each node an object with its title, its eight fields and its
// children. Texts are converted from the code page and kept whole, line ends as stored.
std::string DirectoryToJson(const DirectoryTree& tree);

// A JSON string literal, quotes included, for UTF-8 text.
std::string JsonString(std::string_view utf8);

} // namespace kalepo
