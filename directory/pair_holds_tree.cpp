#include "directory/pair_holds_tree.h"

#include "directory/content_hash.h"
#include "directory/directory_file.h"
#include "directory/entry_record.h"
#include "directory/record_store.h"

#include <algorithm>
#include <vector>

namespace kalepo {

std::uint64_t SavedPairFingerprint(const DirectoryTree& tree) {
    ContentFingerprint fingerprint;
    const std::string outline = EncodeOutline(tree);
    fingerprint.add(outline.data(), outline.size());
    fingerprint.endFile();
    // The records as the save writes them, a batch at a time rather than built whole in memory.
    constexpr std::size_t kBatch = 256;
    std::vector<char> batch(std::min(tree.EntryCount(), kBatch) * kRecordSize);
    std::size_t used = 0;
    for (const DirectoryNode* node = tree.EntryCount() ? tree.topLevel(0) : nullptr; node;
         node = DirectoryTree::NextInOrder(node)) {
        RecordStore::Expand(node->storedRecord(),
                            *reinterpret_cast<EntryRecord*>(batch.data() + used));
        used += kRecordSize;
        if (used == batch.size()) {
            fingerprint.add(batch.data(), used);
            used = 0;
        }
    }
    fingerprint.add(batch.data(), used);
    fingerprint.endFile();
    return fingerprint.digest();
}

bool PairHoldsTree(const DirectoryTree& tree, const std::string& outlinePath,
                   const PairStamp& now) {
    if (!now.outline.exists || !now.records.exists ||
        now.records.size != tree.EntryCount() * kRecordSize)
        return false;
    const std::uint64_t onDisk =
        now.contentKnown ? now.content
                         : FilesContentHash({outlinePath, RecordFilePath(outlinePath)});
    return onDisk == SavedPairFingerprint(tree);
}

} // namespace kalepo
