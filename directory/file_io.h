#pragma once
// The few file operations the file pair needs, with the system's error number on failure.
// One implementation per platform (file_io_posix.cpp here).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kalepo::fileio {

// An open file, closed when it goes.
class File {
public:
    File() = default;
    explicit File(int handle) : handle_(handle) {}
    File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    bool isOpen() const { return handle_ >= 0; }
    int handle() const { return handle_; }
    // Closes now; the system's error number, or 0.
    int close();

private:
    int handle_ = -1;
};

struct Result {
    int error = 0; // the system's error number; 0 on success
    explicit operator bool() const { return error == 0; }
};

enum class OpenMode { ReadOnly, ReadWrite };

// Opens an existing regular file without waiting: a folder at that path fails with EISDIR, and
// anything else that is not a regular file (a named pipe, a device) with EACCES, at once.
Result OpenExisting(const std::string& path, OpenMode mode, File& file);
// Opens for writing something already there that is not a regular file (a named pipe, a device,
// a descriptor's name such as /dev/stdout), as it is: nothing is created, nothing cut. Opening a
// named pipe waits for its reader, as the shell's own redirection does.
Result OpenInPlaceForWriting(const std::string& path, File& file);
// Reads the whole file.
Result ReadAll(File& file, std::string& bytes);
// Reads up to `size` bytes, fewer only at the end of the file.
Result ReadUpTo(File& file, char* buffer, std::size_t size, std::size_t& got);
// Reads `size` bytes into each of the given places in turn, straight from the file (no copy in
// between); `got` is how many bytes arrived, fewer only at the end of the file.
struct Place {
    char* data;
    std::size_t size;
};
Result ReadInto(File& file, const Place* places, std::size_t count, std::size_t& got);
// Writes all bytes; a short write with no error from the system counts as a full disk.
Result WriteAll(File& file, const char* data, std::size_t size);
// Flushes the file's data to the disk.
Result Flush(File& file);

// A new, empty file with a unique name in `folder`, made with the permissions that `modelPath`
// has (or the usual ones for a new file when it does not exist).
Result CreateTemporaryBeside(const std::string& folder, const std::string& modelPath, File& file,
                             std::string& path);
// The state of a path.
struct PathState {
    bool exists = false;
    bool isFolder = false;
    bool isRegular = false;
    bool writable = false;
};
PathState Examine(const std::string& path);
// Whether both paths name one existing file (through links or other spellings).
bool SameFile(const std::string& a, const std::string& b);
// Follows symbolic links, so that a save replaces the file a link points to, not the link.
std::string ResolveLinks(const std::string& path);
// Whether both paths lead to one place: the same spelling, the same path once links are followed
// (also for a file not made yet), or one existing file.
bool SamePlace(const std::string& a, const std::string& b);
std::string FolderOf(const std::string& path);
bool FolderExists(const std::string& folder);

// A folder's advisory lock: shared by readers, who never keep one another out, or exclusive for
// a writer, who keeps everyone else out.
enum class LockKind { Shared, Exclusive };
// Takes the lock on the folder itself (nothing is added to it), waiting while another holds it
// for `wait` at most, then failing with EWOULDBLOCK; held until `lock` is closed. Locks belong to
// the open, so a second lock on the same folder waits even in the same process. A file system
// that has no locks answers with its own error (ENOLCK, EOPNOTSUPP, ...).
Result LockFolder(const std::string& folder, LockKind kind, std::chrono::milliseconds wait,
                  File& lock);

// What the system says of a file, enough to tell that another program changed or replaced it.
struct FileFacts {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0; // last change of the bytes
    std::int64_t changedNs = 0;  // last change of the bytes or the file's own state; no program
                                 // can set it back
    bool operator==(const FileFacts&) const = default;
};
// The file is opened before it is looked at where it can be: a network file system then asks the
// server instead of answering from its cache. A missing file is no failure (exists is false).
Result DescribeFile(const std::string& path, FileFacts& facts);
// The clock the file times above are read against, in nanoseconds.
std::int64_t WallClockNs();

// Renames over an existing file in one step.
Result Replace(const std::string& from, const std::string& to);
// A second name for a file's contents (a hard link, or a copy where the system has none).
Result KeepCopy(const std::string& path, const std::string& copyPath);
void Remove(const std::string& path);
// Makes the folder's entries (the renames) durable.
void FlushFolder(const std::string& folder);

// Folders of many files (a contact folder: one file per card), written whole beside their place
// and then put there in one rename.
// A new, empty folder with a unique hidden name beside `path` (in the folder that holds it).
Result CreateTemporaryFolderBeside(const std::string& path, std::string& folder);
// Opens a folder, for the files made in it.
Result OpenFolder(const std::string& path, File& folder);
// Creates a new file named `name` in the open folder, failing when something has that name
// already. Named from the folder, so that the folder's own path is not looked up for each file.
Result CreateNewFileIn(const File& folder, const std::string& name, File& file);
// Flushes to the disk everything written on the file system that holds `path`: one call for a
// folder of many files, where a flush of each would take far longer.
Result FlushFileSystem(const std::string& path);
// Whether the folder has no entry at all.
bool FolderIsEmpty(const std::string& folder);
// Removes the folder and everything in it.
void RemoveFolderTree(const std::string& folder);

// A seam for tests, so that failures the machine cannot be made to produce on demand (a full
// disk, a rename refused after the records were replaced) run everywhere. While an injector is
// set, each operation below asks it first; a non-zero answer is taken as the system's error
// number for that operation, which then does nothing.
enum class Operation { Open, Read, Write, Flush, CreateTemporary, Replace, KeepCopy, Lock };
// `path` is the file's path, or empty where the operation has only the open file (Read, Write,
// Flush); for Replace it is the destination, for Lock the folder (EWOULDBLOCK: another holds it
// for longer than the wait; ENOLCK: the file system has no locks).
using FaultInjector = std::function<int(Operation, const std::string& path)>;
void SetFaultInjector(FaultInjector injector);

} // namespace kalepo::fileio
