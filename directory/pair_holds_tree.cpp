/*
 * Tells whether the pair on disk already holds what a save of the tree would write. It compares
 * fingerprints: one taken from the files, and one built from the encoded outline and the record
 * batches.
 */
#include "directory/pair_holds_tree.h"

#include "directory/content_hash.h"
#include "directory/directory_file.h"
#include "directory/entry_record.h"

namespace kalepo {

std::uint64_t SavedPairFingerprint(const DirectoryTree& tree) {
    ContentFingerprint fingerprint;
    const std::string outline = EncodeOutline(tree);
    fingerprint.add(outline.data(), outline.size());
    fingerprint.endFile();
    // The records as the save writes them, a batch at a time.
    ForEachRecordBatch(tree, [&fingerprint](const char* bytes, std::size_t size) {
        fingerprint.add(bytes, size);
        return true;
    });
    fingerprint.endFile();
    return fingerprint.digest();
}

bool PairHoldsTree(const DirectoryTree& tree, const std::string& outlinePath,
                   const PairStamp& now) {
    // The cheap tests come first. Both files must exist, and the record file must hold exactly one
    // record per entry; otherwise nothing is hashed.
    if (!now.outline.exists || !now.records.exists ||
        now.records.size != tree.EntryCount() * kRecordSize)
        return false;
    const std::uint64_t onDisk =
        now.contentKnown ? now.content
                         : FilesContentHash({outlinePath, RecordFilePath(outlinePath)});
    return onDisk == SavedPairFingerprint(tree);
}

} // namespace kalepo
