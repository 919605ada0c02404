/*
 * Implements the file operations on POSIX: opening, reading, writing and flushing; temporary files
 * and folders beside a target; renames and kept copies; folder locks; and the facts used to tell
 * that a file changed. Each fallible operation returns errno in a Result. Those listed in
 * Operation first ask a process-wide fault injector, so tests can force failures. File owns one
 * descriptor and closes it when destroyed or assigned over, so every early return closes what was
 * opened. Temporary files and folders get hidden names in the target's folder and permissions from
 * a model file or the umask, ready for Replace to rename them into place.
 */
#include "file_io.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kalepo::fileio {

namespace {

FaultInjector& Injector() {
    // One injector per process, built on first use.
    static FaultInjector injector;
    return injector;
}

// The error a test has injected for this operation, or 0.
int InjectedFault(Operation operation, const std::string& path = std::string()) {
    const FaultInjector& injector = Injector();
    // An empty std::function means no injector is set, so no fault is injected.
    return injector ? injector(operation, path) : 0;
}

} // namespace

void SetFaultInjector(FaultInjector injector) {
    Injector() = std::move(injector);
}

File& File::operator=(File&& other) noexcept {
    // The self-assignment check keeps a move into itself from closing its own descriptor.
    if (this != &other) {
        close();
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

File::~File() {
    close();
}

int File::close() {
    if (handle_ < 0)
        return 0;
    // The handle is cleared even when close fails, so the destructor never closes the same number
    // a second time.
    const int rc = ::close(handle_);
    handle_ = -1;
    return rc == 0 ? 0 : errno;
}

Result OpenExisting(const std::string& path, OpenMode mode, File& file) {
    if (const int fault = InjectedFault(Operation::Open, path))
        return {fault};
    // Something that is not a regular file is refused before it is opened at all: opening some
    // devices acts on them (a serial line, a tape).
    struct stat before {};
    // When stat fails, open runs anyway and reports its own error, such as ENOENT.
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode))
        return {S_ISDIR(before.st_mode) ? EISDIR : EACCES};
    // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come.
    const int flags = (mode == OpenMode::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK;
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0)
        return {errno == ENXIO ? EACCES : errno}; // ENXIO: a pipe or device with no one behind it
    // Owned at once, so the descriptor is closed on each early return below.
    File opened(fd);
    struct stat st {};
    // Checked again on the descriptor, since the path may have been replaced between the stat
    // above and the open.
    if (::fstat(fd, &st) != 0)
        return {errno};
    if (S_ISDIR(st.st_mode))
        return {EISDIR};
    if (!S_ISREG(st.st_mode))
        return {EACCES};
    // A regular file reads the same either way; the flag is dropped so that reads behave plainly.
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        return {errno};
    // The caller's File is set only on success and is untouched on any failure.
    file = std::move(opened);
    return {};
}

Result OpenInPlaceForWriting(const std::string& path, File& file) {
    if (const int fault = InjectedFault(Operation::Open, path))
        return {fault};
    int fd;
    // Retried on EINTR because opening a named pipe can block and be interrupted by a signal.
    // O_NOCTTY keeps a terminal from becoming the controlling one. Without O_CREAT or O_TRUNC,
    // nothing is made or cut.
    do
        fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return {errno};
    file = File(fd);
    return {};
}

Result ReadUpTo(File& file, char* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    if (const int fault = InjectedFault(Operation::Read))
        return {fault};
    // Loops over short reads and retries EINTR; a read of 0 means the end of the file, which
    // leaves got below size.
    while (got < size) {
        const ssize_t n = ::read(file.handle(), buffer + got, size - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return {errno};
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return {};
}

Result ReadInto(File& file, const Place* places, std::size_t count, std::size_t& got) {
    got = 0;
    if (const int fault = InjectedFault(Operation::Read))
        return {fault};
    // The places are copied into iovecs so the caller's array stays const. Each readv takes at
    // most IOV_MAX entries.
    std::vector<iovec> pending(count);
    for (std::size_t i = 0; i < count; ++i)
        pending[i] = {places[i].data, places[i].size};
    iovec* next = pending.data();
    std::size_t left = count;
    while (left > 0) {
        const ssize_t n =
            ::readv(file.handle(), next, static_cast<int>(std::min<std::size_t>(left, IOV_MAX)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return {errno};
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
        // Skip what was filled; a place filled in part is resumed where it stopped.
        std::size_t done = static_cast<std::size_t>(n);
        // With places of 10 and 20 bytes and a readv that returns 15, the first place is dropped
        // (done becomes 5), and the second resumes 5 bytes in, with 15 left.
        while (left > 0 && done >= next->iov_len) {
            done -= next->iov_len;
            ++next;
            --left;
        }
        if (left > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + done;
            next->iov_len -= done;
        }
    }
    return {};
}

Result ReadAll(File& file, std::string& bytes) {
    struct stat st {};
    if (::fstat(file.handle(), &st) != 0)
        return {errno};
    // Sized from fstat so most files arrive in one pass; the resize below trims a file that shrank
    // meanwhile.
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    if (Result r = ReadUpTo(file, bytes.data(), bytes.size(), got); !r)
        return r;
    bytes.resize(got);
    // A file that grew meanwhile is read to its end.
    char chunk[4096];
    for (;;) {
        std::size_t more = 0;
        if (Result r = ReadUpTo(file, chunk, sizeof chunk, more); !r)
            return r;
        bytes.append(chunk, more);
        // A chunk that comes back less than full means the end was reached.
        if (more < sizeof chunk)
            return {};
    }
}

Result WriteAll(File& file, const char* data, std::size_t size) {
    if (const int fault = InjectedFault(Operation::Write))
        return {fault};
    while (size > 0) {
        const ssize_t n = ::write(file.handle(), data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return {errno};
        }
        // A write of 0 bytes with bytes still due is reported as a full disk.
        if (n == 0)
            return {ENOSPC};
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

Result Flush(File& file) {
    if (const int fault = InjectedFault(Operation::Flush))
        return {fault};
    if (::fsync(file.handle()) != 0)
        return {errno};
    return {};
}

namespace {

// The process's umask, which can only be read by setting it.
mode_t UserMask() {
    // umask has no read-only call: it is set to 0 to learn the old mask, then restored.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

mode_t NewFileMode() {
    // With a umask of 022 this gives 0644.
    return 0666 & ~UserMask();
}

} // namespace

Result CreateTemporaryBeside(const std::string& folder, const std::string& modelPath, File& file,
                             std::string& path) {
    if (const int fault = InjectedFault(Operation::CreateTemporary, modelPath))
        return {fault};
    // mkstemp replaces the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy.
    // The leading dot hides the file.
    std::string pattern = folder + "/.kalepo-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return {errno};
    file = File(fd);
    path = name.data();
    struct stat st {};
    // mkstemp creates the file as 0600. It takes the model's full permission bits (07777), or 0666
    // less the umask when the model cannot be read.
    const mode_t mode = ::stat(modelPath.c_str(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode();
    if (::fchmod(fd, mode) != 0) {
        // errno is saved before close and unlink can change it. The half-made file is removed so
        // nothing is left behind.
        const int error = errno;
        file.close();
        Remove(path);
        return {error};
    }
    return {};
}

PathState Examine(const std::string& path) {
    PathState state;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return state;
    state.exists = true;
    state.isFolder = S_ISDIR(st.st_mode);
    state.isRegular = S_ISREG(st.st_mode);
    // Asked for the effective user, the one whose rights the later calls use.
    state.writable = ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
    return state;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    // One file means the same device and the same inode; a path that cannot be read never matches.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool SamePlace(const std::string& a, const std::string& b) {
    // Cheapest test first; ResolveLinks leaves a path that is not a link as it is.
    return a == b || ResolveLinks(a) == ResolveLinks(b) || SameFile(a, b);
}

std::string ResolveLinks(const std::string& path) {
    struct stat st {};
    // Only a path that is itself a symbolic link is resolved. When realpath fails, as for a link
    // to nothing, the path comes back as given.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

std::string FolderOf(const std::string& path) {
    // "a/b.kal" gives "a", "/x" gives "/", and "x" gives ".".
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool FolderExists(const std::string& folder) {
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Result LockFolder(const std::string& folder, LockKind kind, std::chrono::milliseconds wait,
                  File& lock) {
    if (const int fault = InjectedFault(Operation::Lock, folder))
        return {fault};
    // The lock is taken on a read-only descriptor of the folder itself and lasts as long as that
    // File.
    File opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.isOpen())
        return {errno};
    // Tried again and again rather than waited for in one call: a holder that is stopped or hung
    // (a tool suspended in a terminal) must not freeze the caller for ever.
    const int operation = (kind == LockKind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    // Pauses run 1, 2, 4, 8, 16, then 20 ms at most. The deadline is checked only after a failed
    // try, so even a zero wait makes one attempt. An interrupted try is counted as busy.
    const auto giveUp = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(opened.handle(), operation) == 0)
            break;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return {errno};
        if (std::chrono::steady_clock::now() >= giveUp)
            return {EWOULDBLOCK};
        std::this_thread::sleep_for(pause);
        // Short pauses first, so that a save's brief renames cost a reader next to nothing.
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    lock = std::move(opened);
    return {};
}

namespace {

std::int64_t Nanoseconds(const timespec& time) {
    // 1 s and 5 ns give 1'000'000'005.
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

void Fill(const struct stat& st, FileFacts& facts) {
    facts.exists = true;
    facts.device = static_cast<std::uint64_t>(st.st_dev);
    facts.inode = static_cast<std::uint64_t>(st.st_ino);
    facts.size = static_cast<std::uint64_t>(st.st_size);
    facts.modifiedNs = Nanoseconds(st.st_mtim);
    facts.changedNs = Nanoseconds(st.st_ctim);
}

} // namespace

Result DescribeFile(const std::string& path, FileFacts& facts) {
    // Reset first, so a missing file gives success with exists false.
    facts = FileFacts{};
    struct stat st {};
    // Only a regular file is opened: opening a named pipe or a device may act on it.
    if (::stat(path.c_str(), &st) != 0)
        return {errno == ENOENT ? 0 : errno};
    if (S_ISREG(st.st_mode)) {
        // O_NONBLOCK and O_NOCTTY stop the open from waiting or taking a terminal. The fstat on
        // this descriptor replaces the earlier facts. If the open fails for any reason other than
        // ENOENT, the facts from stat are kept.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd >= 0) {
            const int rc = ::fstat(fd, &st);
            const int error = errno;
            ::close(fd);
            if (rc != 0)
                return {error};
        } else if (errno == ENOENT) {
            return {}; // gone in between: missing is what it is now
        }
    }
    Fill(st, facts);
    return {};
}

std::int64_t WallClockNs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

Result Replace(const std::string& from, const std::string& to) {
    if (const int fault = InjectedFault(Operation::Replace, to))
        return {fault};
    // rename puts the new file over the old one in one step, but only within one file system.
    if (::rename(from.c_str(), to.c_str()) != 0)
        return {errno};
    return {};
}

Result KeepCopy(const std::string& path, const std::string& copyPath) {
    if (const int fault = InjectedFault(Operation::KeepCopy, path))
        return {fault};
    // A hard link shares the same contents without copying a byte.
    if (::link(path.c_str(), copyPath.c_str()) == 0)
        return {};
    // Some file systems (FAT on a memory stick) have no hard links: copy the bytes instead.
    File source;
    if (Result r = OpenExisting(path, OpenMode::ReadOnly, source); !r)
        return r;
    // O_EXCL refuses to overwrite anything already at copyPath.
    const int fd = ::open(copyPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return {errno};
    File copy(fd);
    // Copies in 1 MiB chunks until a read returns nothing.
    std::vector<char> buffer(1 << 20);
    for (;;) {
        std::size_t got = 0;
        if (Result r = ReadUpTo(source, buffer.data(), buffer.size(), got); !r)
            return r;
        if (got == 0)
            break;
        if (Result r = WriteAll(copy, buffer.data(), got); !r)
            return r;
    }
    return {};
}

// Failures are ignored, including a path that is already gone.
void Remove(const std::string& path) {
    ::unlink(path.c_str());
}

void FlushFolder(const std::string& folder) {
    // An fsync of the folder itself makes the renames in it durable; failures are ignored.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd); // not every file system can; the renames are made all the same
    ::close(fd);
}

Result CreateTemporaryFolderBeside(const std::string& path, std::string& folder) {
    if (const int fault = InjectedFault(Operation::CreateTemporary, path))
        return {fault};
    std::string name = path;
    // Trailing slashes are dropped so that "/a/b/" gets its parent "/a" rather than "/a/b"; a lone
    // "/" is kept.
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const std::string pattern = FolderOf(name) + "/.kalepo-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))
        return {errno};
    folder = buffer.data();
    // mkdtemp makes it for its owner alone; the folder put in place gets the usual rights.
    ::chmod(folder.c_str(), 0777 & ~UserMask());
    return {};
}

Result OpenFolder(const std::string& path, File& folder) {
    if (const int fault = InjectedFault(Operation::Open, path))
        return {fault};
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {errno};
    folder = File(fd);
    return {};
}

Result CreateNewFileIn(const File& folder, const std::string& name, File& file) {
    if (const int fault = InjectedFault(Operation::Open, name))
        return {fault};
    const int fd =
        ::openat(folder.handle(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return {errno};
    file = File(fd);
    return {};
}

Result FlushFileSystem(const std::string& path) {
    if (const int fault = InjectedFault(Operation::Flush, path))
        return {fault};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {errno};
    // syncfs flushes the whole file system that holds the path; errno is saved before close can
    // change it.
    const int result = ::syncfs(fd);
    const int error = errno;
    ::close(fd);
    return {result == 0 ? 0 : error};
}

bool FolderIsEmpty(const std::string& folder) {
    std::error_code error;
    // Any error, such as a missing folder, makes it count as not empty.
    return std::filesystem::is_empty(folder, error) && !error;
}

void RemoveFolderTree(const std::string& folder) {
    std::error_code error;
    // Errors are ignored; whatever could not be removed stays.
    std::filesystem::remove_all(folder, error);
}

} // namespace kalepo::fileio
