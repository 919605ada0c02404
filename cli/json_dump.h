#pragma once
// The directory as JSON text in UTF-8, for users' scripts.

#include "directory/directory_tree.h"

#include <functional>
#include <string>
#include <string_view>

namespace kalepo {

// An array of the top-level nodes; each node an object with its title, its eight fields and its
// children. Texts are converted from the code page and kept whole, line ends as stored.
std::string DirectoryToJson(const DirectoryTree& tree);

// The same text handed out piece by piece as it is made, so that it never has to fit in memory
// whole: the indentation grows with the depth, and a deeply nested directory makes far more text
// than it holds.
void WriteDirectoryJson(const DirectoryTree& tree,
                        const std::function<void(std::string_view)>& write);

// A JSON string literal, quotes included, for UTF-8 text.
std::string JsonString(std::string_view utf8);

} // namespace kalepo
