#pragma once
// Whether a pair on disk already holds, byte for byte, what a save of a tree would write: then an
// automatic save has nothing to write. Both files are told by their fingerprints, so a record
// file of the right length but other bytes (damaged, or put back by another program) is written
// again. A pair written by hand or by another program (LF line ends, spaces for levels, records
// to spare) does not hold it either, and is written again in the program's own form, as every
// automatic save always did.

#include "directory/directory_tree.h"
#include "directory/pair_stamp.h"

#include <cstdint>
#include <string>

namespace kalepo {

// The fingerprint (FilesContentHash) of the pair a save of `tree` would write.
std::uint64_t SavedPairFingerprint(const DirectoryTree& tree);

// `now` is the pair as last checked: its fingerprint is used where the check took it, and the
// files are read for it otherwise.
bool PairHoldsTree(const DirectoryTree& tree, const std::string& outlinePath,
                   const PairStamp& now);

} // namespace kalepo
