#pragma once
// One sync of a directory's tree with its address book: what changed on each side since the
// last sync goes to the other, both sides' changes to one entry are merged, and the state beside
// the pair learns of each change on the server as soon as it is made.
//
// The caller:
//   1. takes the exclusive lock of the pair's folder (DirectoryLock) and keeps it to the end;
//   2. loads the pair (LoadDirectory with the lock) and the state (SyncStateFile::Read; a
//      missing state is a SyncState with the account and nothing else);
//   3. calls RunSync with a PairStateSaver over the same lock. RunSync saves the pair before its
//      first change on the server and the whole state right after it, records each change on
//      the server in the state's journal, and at the end saves the pair again when it changed
//      since, then the whole state. There is nothing left for the caller to save;
//   4. on SyncError drops the tree and the state it passed (the files hold what is true) and
//      shows the error; the next run resumes.
// A run that stops anywhere (a kill, a power cut, the server gone) leaves the files such that
// the next run finds every card already made by its href or by its contents, and makes none
// twice: the state names each card it is about to make before it is made.

#include "directory/directory_tree.h"
#include "sync/state_saver.h"
#include "sync/sync_merge.h"
#include "sync/sync_types.h"
#include "vcard/vcard_import.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kalepo::sync {

struct SyncOptions {
    // Computes what would change on each side and changes nothing (the server is only read).
    bool dryRun = false;
    // Without it, a sync that would delete more than `deletionLimit` entries or cards, or every
    // entry or every card, stops before it changes anything (SyncOutcome::stopped).
    bool allowDeletions = false;
    std::size_t deletionLimit = 50;
    // Names the server's versions kept beside conflicting entries.
    ConflictTime now;
    // Where a card that names no place at all goes: under the top-level entry of this title
    // (code page; made when missing); empty: the top level.
    std::string fallbackTitle;
    // Makes the UIDs of new entries; none: random UUIDs (version 4).
    std::function<std::string()> newUid;
};

struct SideCounts {
    std::size_t added = 0;
    std::size_t changed = 0;
    std::size_t deleted = 0;
    bool operator==(const SideCounts&) const = default;
};

// Titles from the top level down to the entry, in the code page.
using TitlePathBytes = std::vector<std::string>;

struct Conflict {
    TitlePathBytes entry;            // the entry, which kept Kalepo's values
    std::vector<std::string> fields; // the fields both sides changed (labels, UTF-8)
    std::string serverCopyTitle;     // the sibling that keeps the server's version (code page)
};

struct CardProblem {
    std::string href;
    std::string reason; // French, UTF-8
};

// What fitting a card into its entry took (characters made "?", texts cut to their field).
struct CardAdjustment {
    TitlePathBytes entry;
    std::vector<vcard::Change> changes;
};

struct SyncOutcome {
    bool dryRun = false;
    // The deletion guard stopped the sync before anything changed; the deletions it would have
    // made on each side are below. Run again with allowDeletions to make them.
    bool stopped = false;
    std::size_t entriesToDelete = 0;
    std::size_t cardsToDelete = 0;

    SideCounts entries; // in the tree
    SideCounts cards;   // on the server
    // Entries changed on both sides and merged (with or without a conflict).
    std::size_t merged = 0;
    std::vector<Conflict> conflicts;
    // Deleted on one side and changed on the other: the change won, the entry or card came back.
    std::vector<TitlePathBytes> restored;
    // Both sides moved the entry: it stays where Kalepo put it.
    std::vector<TitlePathBytes> placeConflicts;
    std::vector<CardProblem> unreadable; // cards that could not be read, left as they are
    std::vector<CardAdjustment> adjusted;
};

// `state` is the state as read (with the account); on return it is the state as saved. The tree
// is changed in place. SyncError from the server or the saver stops the run where it is.
SyncOutcome RunSync(DirectoryTree& tree, SyncState& state, CardServer& server,
                    const SyncOptions& options, StateSaver& saver);

// A random UUID (version 4), lower case.
std::string RandomUid();

} // namespace kalepo::sync
