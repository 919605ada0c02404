#pragma once
// Whether a pair on disk already holds, byte for byte, the outline a save of a tree would write,
// and records of the length it would write: then an automatic save has nothing to write. A pair
// written by hand or by another program (LF line ends, spaces for levels, records to spare) does
// not, and is written again in the program's own form, as every automatic save always did.

#include "directory/directory_tree.h"

#include <string>

namespace kalepo {

bool PairHoldsTree(const DirectoryTree& tree, const std::string& outlinePath);

} // namespace kalepo
