/*
 * Opens the sync journal for appending and flushes its data with the POSIX calls open, fstat and
 * fdatasync, returning the system's error number on failure.
 */
#include "sync/journal_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalepo::sync {

fileio::Result OpenForAppending(const std::string& path, fileio::File& file) {
    // O_NONBLOCK keeps the open from waiting on a special file such as a FIFO, which the
    // regular-file check below refuses.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {errno};
    fileio::File opened(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {errno};
    if (!S_ISREG(st.st_mode))
        return {S_ISDIR(st.st_mode) ? EISDIR : EACCES};
    file = std::move(opened);
    return {};
}

fileio::Result FlushData(fileio::File& file) {
    if (::fdatasync(file.handle()) != 0)
        return {errno};
    return {};
}

} // namespace kalepo::sync
