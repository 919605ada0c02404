#pragma once
// Loads and saves that know the pair they read or wrote: what a program that keeps a directory
// open for a while (the window) needs so that it never writes over another program's save
// unseen.

#include "directory/directory_file.h"
#include "directory/pair_stamp.h"

#include <optional>
#include <string>

namespace kalepo {

struct LoadedPair {
    DirectoryTree tree;
    PairStamp stamp; // the pair the tree was read from
};

// LoadDirectory, stamped under the same reader's lock. The stamp holds the files' bytes only
// where their facts could not tell a later change (CompleteStamp reads them later).
LoadedPair LoadAndStamp(const std::string& outlinePath,
                        RecordAccess access = RecordAccess::ReadWrite);

// Saves the tree unless the pair on disk is no longer `expected`: then nothing is written and
// nothing is returned. Checked and saved under one lock, so no other save falls in between.
std::optional<PairStamp> SaveIfUnchanged(const DirectoryTree& tree, const std::string& outlinePath,
                                         const PairStamp& expected);

// Saves the tree whatever the pair holds, and stamps what it wrote.
PairStamp SaveAndStamp(const DirectoryTree& tree, const std::string& outlinePath);

} // namespace kalepo
