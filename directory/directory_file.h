#pragma once
// The file pair of a directory: the outline file (titles and shape, one line per node) and the
// record file (one 758-byte EntryRecord per node, in absolute index order).

#include "directory_tree.h"
#include "file_io.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kalepo {

// A zero byte ends the outline's text for every reader: whatever follows it is not read.
struct ZeroByteEnd {
    std::size_t at = 0;      // the zero byte's position from the start of the file, from 0
    std::size_t ignored = 0; // the bytes from it to the end of the file, itself included
};

// The record file's path: the outline path with its extension replaced by ".kxd", or ".kxd"
// appended when the file name has no extension.
std::string RecordFilePath(std::string_view outlinePath);

// How a load opens the record file. The window opens it for writing too, so that a record file
// it could not save over is refused at once; a reader that only looks (a check of a backup on
// read-only media) opens it for reading alone.
enum class RecordAccess { ReadWrite, ReadOnly };

// Reads the pair into a new tree. All or nothing: on any failure it throws DirectoryError with
// the message for the failing step and the caller's tree is untouched. An outline path that is
// its own record file's path (a name ending in ".kxd") is refused with "Nom de fichier
// incorrect" before anything is read, as is anything but a regular file (a named pipe, a device).
// Reads under a shared lock of the folder (DirectoryLock below).
DirectoryTree LoadDirectory(const std::string& outlinePath,
                            RecordAccess access = RecordAccess::ReadWrite);

// Writes the tree into the pair. Both files are written beside the originals, flushed to disk and
// only then put in their place, so a failure (reported as DirectoryError) leaves the former pair
// as it was. An outline path that is its own record file's path is refused before anything is
// written, with "Nom de fichier incorrect".
void SaveDirectory(const DirectoryTree& tree, const std::string& outlinePath);

// The lock of the pair's folder, held while it lives. An exclusive one (the default) keeps every
// other reader and save of the folder, by this process or another, waiting; a shared one keeps
// saves waiting but lets other readers in. SaveDirectory takes the exclusive lock for its
// renames and LoadDirectory a shared one for its reading, so that no reader ever pairs the
// outline of one save with the records of another; a caller that loads, changes and saves a pair
// holds the exclusive lock from the load to the save, so that no other save falls in between and
// is lost. Loads and saves made while it is held must be handed it: a second lock taken by the
// same process would wait. Taking it waits a few seconds at most, then throws DirectoryError
// naming the folder (folder_lock.h). Where the folder cannot be locked (no right to read it, a
// file system without locks), nothing is held and loads and saves go on as before.
class DirectoryLock {
public:
    explicit DirectoryLock(const std::string& outlinePath,
                           fileio::LockKind kind = fileio::LockKind::Exclusive);
    // Whether this is the lock a save of `outlinePath` would take.
    bool covers(const std::string& outlinePath) const;

private:
    std::string folder_;
    fileio::LockKind kind_;
    fileio::File lock_;
};

// LoadDirectory for a caller that holds the lock of the pair's folder, of either kind. Where the
// outline stops at a zero byte, `unread` (when given) tells what was left unread: a save of the
// tree would drop it.
DirectoryTree LoadDirectory(const std::string& outlinePath, RecordAccess access,
                            const DirectoryLock& held,
                            std::optional<ZeroByteEnd>* unread = nullptr);

// The outline file's text up to its first zero byte, read without holding the rest in memory
// (a file of zeros costs no more than an empty one); `end` tells the zero byte and how much
// followed it. False when the file cannot be read.
bool ReadOutlineText(const std::string& outlinePath, std::string& text,
                     std::optional<ZeroByteEnd>& end);

// SaveDirectory for a caller that holds the lock of the pair's folder.
void SaveDirectory(const DirectoryTree& tree, const std::string& outlinePath,
                   const DirectoryLock& held);

// The pieces, for tests and the fuzzer.

// Builds the nodes of an outline text (without records). Throws the level error.
DirectoryTree ParseOutline(std::string_view text);
// The outline text of a tree: TABs for the level, the title, CR LF.
std::string EncodeOutline(const DirectoryTree& tree);
// The record file's bytes of a tree, handed to `onBatch` a batch of records at a time rather than
// built whole in memory; stops at the first batch it refuses (returns false then).
bool ForEachRecordBatch(const DirectoryTree& tree,
                        const std::function<bool(const char* bytes, std::size_t size)>& onBatch);
// Gives every node its record from the record file's bytes (at least 758 x count of them).
void DecodeRecords(std::string_view bytes, DirectoryTree& tree);

} // namespace kalepo
