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
    // Set where the outline stopped at a zero byte: the pair holds more than the tree, and a
    // save over it would drop that rest.
    std::optional<ZeroByteEnd> unread;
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

// What a save that first kept the files it replaced has done.
struct KeptAndSaved {
    PairStamp stamp;    // the pair as saved
    std::string keptAs; // the outline path of the side pair that holds the former files
};

// Saves the tree over a pair whose files hold what the tree does not (a pair read only in part,
// one file of it damaged or gone), after keeping the files that are there under a side name
// beside them ("NOM (conservé AAAA-MM-JJ HH-MM).kxt"), so that nothing of them is lost. With
// `expected`, nothing is done and nothing returned when the pair is no longer that one. All under
// one lock of the folder; a side copy that cannot be made stops the save before it writes.
std::optional<KeptAndSaved> KeepThenSave(const DirectoryTree& tree, const std::string& outlinePath,
                                         const PairStamp* expected);

// Whether the pair can be read whole: both files there, the outline well formed with no zero
// byte, a record for every title.
bool PairReadsWhole(const std::string& outlinePath);

} // namespace kalepo
