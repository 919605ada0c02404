#include "directory_file.h"

#include "directory_error.h"
#include "file_io.h"
#include "folder_lock.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

namespace kalepo {

namespace {

// Records are read and written in batches, not one 758-byte call each: fewer system calls, and a
// batch (about 190 KB) stays in the processor's cache while its records are taken apart.
constexpr std::size_t kRecordsPerBatch = 256;

[[noreturn]] void ThrowRecordError(int error, const std::string& recordPath) {
    // "Path not found" is told apart from "file not found" by the folder being there.
    if (error == ENOENT && !fileio::FolderExists(fileio::FolderOf(recordPath)))
        error = ENOTDIR;
    throw DirectoryError(RecordFileErrorText(error));
}

// For a name ending in ".kxd" the record file is the outline file itself: reading it would take
// records for titles, and writing it would put the outline where the records were.
void RefuseOneFileForBoth(const std::string& outlinePath, const std::string& recordPath) {
    if (fileio::SamePlace(outlinePath, recordPath))
        throw DirectoryError(std::string(kBadFileName));
}

} // namespace

bool ForEachRecordBatch(const DirectoryTree& tree,
                        const std::function<bool(const char* bytes, std::size_t size)>& onBatch) {
    std::vector<char> batch(std::min(tree.EntryCount(), kRecordsPerBatch) * kRecordSize);
    std::size_t used = 0;
    for (const DirectoryNode* node = tree.EntryCount() ? tree.topLevel(0) : nullptr; node;
         node = DirectoryTree::NextInOrder(node)) {
        RecordStore::Expand(node->storedRecord(),
                            *reinterpret_cast<EntryRecord*>(batch.data() + used));
        used += kRecordSize;
        if (used == batch.size()) {
            if (!onBatch(batch.data(), used))
                return false;
            used = 0;
        }
    }
    return used == 0 || onBatch(batch.data(), used);
}

void DecodeRecords(std::string_view bytes, DirectoryTree& tree) {
    const std::size_t count = tree.EntryCount();
    if (bytes.size() / kRecordSize < count)
        throw DirectoryError(std::string(kReadPastEnd));
    std::size_t i = 0;
    for (DirectoryNode* node = count ? tree.topLevel(0) : nullptr; node;
         node = DirectoryTree::NextInOrder(node))
        tree.SetRecordFromBlock(node, bytes.data() + kRecordSize * i++);
}

DirectoryTree LoadDirectory(const std::string& outlinePath, RecordAccess access) {
    const DirectoryLock reading(outlinePath, fileio::LockKind::Shared);
    return LoadDirectory(outlinePath, access, reading);
}

DirectoryTree LoadDirectory(const std::string& outlinePath, RecordAccess access,
                            const DirectoryLock& /*held: nobody saves the pair meanwhile*/,
                            std::optional<ZeroByteEnd>* unread) {
    try {
        const std::string recordPath = RecordFilePath(outlinePath);
        RefuseOneFileForBoth(outlinePath, recordPath);
        std::string text;
        std::optional<ZeroByteEnd> zero;
        if (!ReadOutlineText(outlinePath, text, zero))
            throw DirectoryError(CannotOpenText(outlinePath));
        if (unread)
            *unread = zero;
        DirectoryTree tree = ParseOutline(text);
        text = std::string();

        fileio::File records;
        const auto mode = access == RecordAccess::ReadWrite ? fileio::OpenMode::ReadWrite
                                                            : fileio::OpenMode::ReadOnly;
        if (fileio::Result r = fileio::OpenExisting(recordPath, mode, records); !r)
            ThrowRecordError(r.error, recordPath);

        // A batch of blocks is read into one buffer, used again for every batch, and each block
        // is kept in the tree's compact store; the nodes are met in the file's order.
        const std::size_t count = tree.EntryCount();
        std::vector<char> batch(std::min(count, kRecordsPerBatch) * kRecordSize);
        DirectoryNode* node = count ? tree.topLevel(0) : nullptr;
        for (std::size_t first = 0; first < count; first += kRecordsPerBatch) {
            const std::size_t n = std::min(kRecordsPerBatch, count - first);
            std::size_t got = 0;
            if (fileio::Result r = fileio::ReadUpTo(records, batch.data(), n * kRecordSize, got);
                !r)
                ThrowRecordError(r.error, recordPath);
            if (got < n * kRecordSize)
                throw DirectoryError(std::string(kReadPastEnd));
            for (std::size_t i = 0; i < n; ++i, node = DirectoryTree::NextInOrder(node))
                tree.SetRecordFromBlock(node, batch.data() + i * kRecordSize);
        }
        return tree;
    } catch (const std::bad_alloc&) {
        throw DirectoryError(std::string(kOutOfMemory));
    }
}

namespace {

// Temporary files that are removed unless they were put in place.
class TemporaryFiles {
public:
    ~TemporaryFiles() {
        for (const auto& path : paths_)
            fileio::Remove(path);
    }
    void add(const std::string& path) { paths_.push_back(path); }
    void release(const std::string& path) { std::erase(paths_, path); }

private:
    std::vector<std::string> paths_;
};

// Writes a new file beside `target`, filled by `fill(file)`, and flushes it; `onError` turns the
// system's error number into the exception to throw (`creating` tells the file could not be made).
template <typename Fill, typename OnError>
std::string WriteBeside(const std::string& target, TemporaryFiles& temps, Fill fill,
                        OnError onError) {
    fileio::File file;
    std::string path;
    if (fileio::Result r =
            fileio::CreateTemporaryBeside(fileio::FolderOf(target), target, file, path);
        !r)
        onError(r.error, true);
    temps.add(path);
    if (fileio::Result r = fill(file); !r)
        onError(r.error, false);
    if (fileio::Result r = fileio::Flush(file); !r)
        onError(r.error, false);
    if (const int error = file.close(); error != 0)
        onError(error, false);
    return path;
}

// The records in absolute order, written a batch at a time.
fileio::Result WriteRecords(const DirectoryTree& tree, fileio::File& file) {
    fileio::Result result;
    ForEachRecordBatch(tree, [&](const char* bytes, std::size_t size) {
        result = fileio::WriteAll(file, bytes, size);
        return static_cast<bool>(result);
    });
    return result;
}

} // namespace

DirectoryLock::DirectoryLock(const std::string& outlinePath, fileio::LockKind kind)
    : folder_(PairFolder(outlinePath)), kind_(kind) {
    TakeFolderLock(folder_,
                   kind == fileio::LockKind::Exclusive ? LockPurpose::Saving : LockPurpose::Reading,
                   lock_);
}

bool DirectoryLock::covers(const std::string& outlinePath) const {
    const std::string folder = PairFolder(outlinePath);
    return lock_.isOpen() && kind_ == fileio::LockKind::Exclusive &&
           (folder == folder_ || fileio::SameFile(folder, folder_));
}

namespace {

// `held` is the caller's lock of the folder, or null.
void SaveUnderLock(const DirectoryTree& tree, const std::string& outlinePathAsGiven,
                   const DirectoryLock* held) {
    try {
        const std::string outlinePath = fileio::ResolveLinks(outlinePathAsGiven);
        const std::string recordPath = fileio::ResolveLinks(RecordFilePath(outlinePathAsGiven));
        RefuseOneFileForBoth(outlinePathAsGiven, RecordFilePath(outlinePathAsGiven));
        TemporaryFiles temps;

        // The outline file: a folder or a read-only file in its place cannot be replaced.
        auto outlineError = [&](int error, bool creating) {
            if (creating || error == EACCES || error == EPERM || error == EROFS)
                throw DirectoryError(CannotCreateText(outlinePathAsGiven));
            throw DirectoryError(RecordFileErrorText(error));
        };
        const fileio::PathState outlineState = fileio::Examine(outlinePath);
        // Nor is a named pipe or a device: only a regular file is ever replaced.
        if (outlineState.exists && (!outlineState.isRegular || !outlineState.writable))
            throw DirectoryError(CannotCreateText(outlinePathAsGiven));
        const std::string outlineText = EncodeOutline(tree);
        const std::string newOutline = WriteBeside(
            outlinePath, temps,
            [&](fileio::File& file) {
                return fileio::WriteAll(file, outlineText.data(), outlineText.size());
            },
            outlineError);

        auto recordError = [&](int error, bool) { ThrowRecordError(error, recordPath); };
        const fileio::PathState recordState = fileio::Examine(recordPath);
        if (recordState.exists && recordState.isFolder)
            ThrowRecordError(EISDIR, recordPath);
        if (recordState.exists && (!recordState.isRegular || !recordState.writable))
            ThrowRecordError(EACCES, recordPath);
        const std::string newRecords = WriteBeside(
            recordPath, temps, [&](fileio::File& file) { return WriteRecords(tree, file); },
            recordError);

        // Both files are complete on disk. From here to the last rename no other save of the
        // folder may run, or its two renames could fall between ours.
        fileio::File ownLock;
        if (!held || !held->covers(outlinePathAsGiven))
            TakeFolderLock(PairFolder(outlinePathAsGiven), LockPurpose::Saving, ownLock);
        // Looked at again under the lock: another save may have made the record file meanwhile.
        const bool recordsExisted = fileio::Examine(recordPath).exists;
        // Keep a second name for the former record file so that it can be put back if the
        // outline cannot take its place.
        std::string formerRecords;
        if (recordsExisted) {
            formerRecords = newRecords + ".old";
            if (fileio::Result r = fileio::KeepCopy(recordPath, formerRecords); !r)
                ThrowRecordError(r.error, recordPath);
            temps.add(formerRecords);
        }
        if (fileio::Result r = fileio::Replace(newRecords, recordPath); !r)
            ThrowRecordError(r.error, recordPath);
        temps.release(newRecords);
        if (fileio::Result r = fileio::Replace(newOutline, outlinePath); !r) {
            if (recordsExisted) {
                // Put the former record file back; should even that fail, keep its copy.
                fileio::Replace(formerRecords, recordPath);
                temps.release(formerRecords);
            } else {
                fileio::Remove(recordPath);
            }
            throw DirectoryError(CannotCreateText(outlinePathAsGiven));
        }
        temps.release(newOutline);
        fileio::FlushFolder(fileio::FolderOf(outlinePath));
        if (fileio::FolderOf(recordPath) != fileio::FolderOf(outlinePath))
            fileio::FlushFolder(fileio::FolderOf(recordPath));
    } catch (const std::bad_alloc&) {
        throw DirectoryError(std::string(kOutOfMemory));
    }
}

} // namespace

void SaveDirectory(const DirectoryTree& tree, const std::string& outlinePath) {
    SaveUnderLock(tree, outlinePath, nullptr);
}

void SaveDirectory(const DirectoryTree& tree, const std::string& outlinePath,
                   const DirectoryLock& held) {
    SaveUnderLock(tree, outlinePath, &held);
}

} // namespace kalepo
