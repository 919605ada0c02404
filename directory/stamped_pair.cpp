#include "directory/stamped_pair.h"

#include "directory/directory_error.h"
#include "directory/side_pair_name.h"

namespace kalepo {

namespace {

bool SameFiles(const PairStamp& a, const PairStamp& b) {
    return a.outline == b.outline && a.records == b.records;
}

} // namespace

LoadedPair LoadAndStamp(const std::string& outlinePath, RecordAccess access) {
    const DirectoryLock reading(outlinePath, fileio::LockKind::Shared);
    // The lock keeps our own saves out, not a sync tool's: a pair that changed while it was read
    // is read again, so that the stamp never tells a pair other than the one the tree came from.
    constexpr int kTries = 3;
    for (int attempt = 1;; ++attempt) {
        const PairStamp before = PairFactsNow(outlinePath);
        LoadedPair loaded;
        loaded.tree = LoadDirectory(outlinePath, access, reading, &loaded.unread);
        // The bytes are read a second time only where the facts could not tell a later change;
        // elsewhere CompleteStamp reads them when the caller has a moment, and the load costs
        // no more than it did.
        loaded.stamp = PairFactsNow(outlinePath);
        if (SameFiles(before, loaded.stamp) && !FactsAloneAreSure(loaded.stamp))
            loaded.stamp = StampPair(outlinePath, reading);
        if (SameFiles(before, loaded.stamp))
            return loaded;
        if (attempt == kTries) {
            // Still moving: stamp what was there before the reading, which the pair no longer
            // is, so the next look tells a change and nothing is written over it unseen.
            loaded.stamp = before;
            return loaded;
        }
    }
}

std::optional<PairStamp> SaveIfUnchanged(const DirectoryTree& tree, const std::string& outlinePath,
                                         const PairStamp& expected) {
    const DirectoryLock saving(outlinePath);
    if (CheckPair(expected, outlinePath, saving).changed)
        return std::nullopt;
    SaveDirectory(tree, outlinePath, saving);
    return StampPair(outlinePath, saving);
}

PairStamp SaveAndStamp(const DirectoryTree& tree, const std::string& outlinePath) {
    const DirectoryLock saving(outlinePath);
    SaveDirectory(tree, outlinePath, saving);
    return StampPair(outlinePath, saving);
}

std::optional<KeptAndSaved> KeepThenSave(const DirectoryTree& tree, const std::string& outlinePath,
                                         const PairStamp* expected) {
    const DirectoryLock saving(outlinePath);
    if (expected && CheckPair(*expected, outlinePath, saving).changed)
        return std::nullopt;
    KeptAndSaved done;
    done.keptAs = SidePairPath(outlinePath, LocalTimeNow(), SideOrigin::FormerFiles);
    const std::string paths[2][2] = {
        {outlinePath, done.keptAs},
        {RecordFilePath(outlinePath), RecordFilePath(done.keptAs)},
    };
    for (const auto& [from, to] : paths) {
        if (!fileio::Examine(from).exists)
            continue;
        if (const fileio::Result r = fileio::KeepCopy(from, to); !r) {
            fileio::Remove(paths[0][1]);
            fileio::Remove(paths[1][1]);
            throw DirectoryError(CannotCreateText(to) + " : " + RecordFileErrorText(r.error));
        }
    }
    fileio::FlushFolder(fileio::FolderOf(outlinePath));
    SaveDirectory(tree, outlinePath, saving);
    done.stamp = StampPair(outlinePath, saving);
    return done;
}

bool PairReadsWhole(const std::string& outlinePath) {
    try {
        const DirectoryLock reading(outlinePath, fileio::LockKind::Shared);
        std::optional<ZeroByteEnd> unread;
        LoadDirectory(outlinePath, RecordAccess::ReadOnly, reading, &unread);
        return !unread;
    } catch (const DirectoryError&) {
        return false;
    }
}

} // namespace kalepo
