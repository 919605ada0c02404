#pragma once
// The sync state beside a pair ("amis.kxt" -> "amis.kxs"): the account (never the password), the
// server's token and every synced entry as last synced.
//
// The file is plain text: a header line that names the format's version and the file's
// generation, then one line per fact, fields separated by TABs, with backslash, TAB, line ends and
// zero bytes escaped ("\\", "\t", "\n", "\r", "\0"). It is only ever written whole, beside its
// place, flushed, then renamed over the old one, under the pair folder's exclusive lock.
//
// Writing 10 000 entries after each change on the server would cost far too much, so a run
// writes the whole state once before its first change on the server and once at its end; each
// change in between goes to the journal beside it ("amis.kxs-journal"): one line appended and
// flushed (data only) per change. The journal names the generation of the state it follows; a
// read folds a journal of its own generation into the state, and a whole write (a new
// generation) makes any older journal meaningless, then removes it. A line cut short by a crash
// (no line end) is the change that was being recorded: it is left out, and the next run finds
// that change on the server by the card's href and contents.

#include "directory/directory_file.h"
#include "sync/sync_types.h"

#include <optional>
#include <string>
#include <string_view>

namespace kalepo::sync {

// The ETag kept for a card the server changed at our request without sending its new ETag: no
// server sends this one ("?" is no quoted string), so the card's next listing tells it. An
// empty ETag is that of a card about to be made and not yet known to be there.
inline constexpr std::string_view kEtagNotSent = "?";

// The state's path: the outline path with its extension replaced by ".kxs" (".kxs" appended
// when the file name has none).
std::string SyncStatePath(const std::string& outlinePath);
// The journal's path beside it.
std::string SyncJournalPath(const std::string& statePath);

// One change of the state: an entry put (added or replaced, by UID) or removed.
struct StateChange {
    enum class Kind { Put, Remove };
    Kind kind = Kind::Put;
    SyncedEntry entry; // for Remove only the UID counts
};
void ApplyStateChange(SyncState& state, const StateChange& change);

// The state file's text, and back. `name` names the file in the error texts. A text that is
// not a state file of a known version, or is damaged, throws SyncError naming the line.
std::string EncodeSyncState(const SyncState& state, std::string_view generation);
struct DecodedState {
    SyncState state;
    std::string generation;
};
DecodedState DecodeSyncState(std::string_view text, std::string_view name);

// The journal's first line, and the line of one change.
std::string EncodeJournalHeader(std::string_view generation);
std::string EncodeStateChange(const StateChange& change);
// Applies the journal's changes to the state when the journal follows `generation`; a journal
// of another generation is old and changes nothing. Its last line, when cut short, is left out.
void FoldJournal(SyncState& state, std::string_view generation, std::string_view journal,
                 std::string_view name);

// The state file of one pair, read and written by a caller that holds the lock of the pair's
// folder (exclusive to write).
class SyncStateFile {
public:
    SyncStateFile(std::string statePath, const DirectoryLock& held);

    // The state with its journal folded in; nothing when there is no state file (never synced,
    // or the file was lost). SyncError for a file that cannot be read or is damaged.
    std::optional<SyncState> Read();
    // Writes the whole state as a new generation and drops the journal.
    void Write(const SyncState& state);
    // Appends one change to the journal and flushes it before returning. Follows the last Write
    // or Read; SyncError when there is no state file to follow.
    void Record(const StateChange& change);

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string generation_;
    fileio::File journal_; // open for appending once the first change is recorded
};

} // namespace kalepo::sync
