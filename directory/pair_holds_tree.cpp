#include "directory/pair_holds_tree.h"

#include "directory/directory_file.h"
#include "directory/entry_record.h"
#include "directory/file_io.h"

namespace kalepo {

bool PairHoldsTree(const DirectoryTree& tree, const std::string& outlinePath) {
    fileio::FileFacts records;
    if (!fileio::DescribeFile(RecordFilePath(outlinePath), records) || !records.exists ||
        records.size != tree.EntryCount() * kRecordSize)
        return false;
    std::string bytes;
    fileio::File outline;
    if (!fileio::OpenExisting(outlinePath, fileio::OpenMode::ReadOnly, outline) ||
        !fileio::ReadAll(outline, bytes))
        return false;
    return bytes == EncodeOutline(tree);
}

} // namespace kalepo
