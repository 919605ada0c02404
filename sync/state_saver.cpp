/*
 * Saves a sync pair's tree through SaveDirectory and its state through a state file bound to the
 * pair's path, both under the lock the caller holds. Directory errors from the tree save are
 * rethrown as SyncError with the same text.
 */
#include "sync/state_saver.h"

#include "directory/directory_error.h"

namespace kalepo::sync {

PairStateSaver::PairStateSaver(std::string outlinePath, const DirectoryLock& held)
    : outlinePath_(std::move(outlinePath)), held_(held),
      stateFile_(SyncStatePath(outlinePath_), held) {}

void PairStateSaver::SavePair(const DirectoryTree& tree) {
    try {
        SaveDirectory(tree, outlinePath_, held_);
    } catch (const DirectoryError& error) {
        throw SyncError(error.what());
    }
}

void PairStateSaver::SaveState(const SyncState& state) {
    stateFile_.Write(state);
}

void PairStateSaver::Record(const StateChange& change) {
    stateFile_.Record(change);
}

} // namespace kalepo::sync
