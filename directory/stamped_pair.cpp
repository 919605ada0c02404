#include "directory/stamped_pair.h"

namespace kalepo {

LoadedPair LoadAndStamp(const std::string& outlinePath, RecordAccess access) {
    const DirectoryLock reading(outlinePath, fileio::LockKind::Shared);
    LoadedPair loaded{.tree = LoadDirectory(outlinePath, access, reading), .stamp = {}};
    loaded.stamp = StampPair(outlinePath, reading);
    return loaded;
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

} // namespace kalepo
