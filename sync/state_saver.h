#pragma once
// Where a sync keeps what it did, so that a run stopped at any point (a power cut, a kill, a
// server gone) resumes at the next one with nothing lost and nothing twice.

#include "directory/directory_file.h"
#include "sync/sync_state.h"

#include <string>

namespace kalepo::sync {

class StateSaver {
public:
    virtual ~StateSaver() = default;
    // The tree with the server's changes in it, before the first change on the server, and
    // again at the end when the run changed it since.
    virtual void SavePair(const DirectoryTree& tree) = 0;
    // The whole state: after that pair save, and at the end.
    virtual void SaveState(const SyncState& state) = 0;
    // One change of the state, right after the change on the server it follows; cheap, and
    // durable when it returns.
    virtual void Record(const StateChange& change) = 0;
};

// The pair's own files: the pair (SaveDirectory), the state file beside it and its journal, for a
// caller that holds the exclusive lock of the pair's folder from the load to the end of the run.
// Failures throw SyncError with the save's own text.
class PairStateSaver : public StateSaver {
public:
    PairStateSaver(std::string outlinePath, const DirectoryLock& held);

    void SavePair(const DirectoryTree& tree) override;
    void SaveState(const SyncState& state) override;
    void Record(const StateChange& change) override;

private:
    std::string outlinePath_;
    const DirectoryLock& held_;
    SyncStateFile stateFile_;
};

} // namespace kalepo::sync
