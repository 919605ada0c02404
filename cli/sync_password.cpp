/*
 * Reads the sync password from a named file or from the controlling terminal, one line at a time
 * through ReadLine. FileCloser closes each descriptor on every return or throw. The terminal's
 * echo settings are put back before the result is checked.
 */
#include "cli/sync_password.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace kalepo::cli {

namespace {

// A password is a line: a file of megabytes is no password file.
constexpr std::size_t kLongestPassword = 4096;

class FileCloser {
public:
    explicit FileCloser(int fd) : fd_(fd) {}
    ~FileCloser() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    int fd_;
};

// Reads up to the first line end or the end of the file.
bool ReadLine(int fd, std::string& line) {
    line.clear();
    char c = 0;
    for (;;) {
        // One byte per read, so nothing after the line end is taken from the descriptor, which may
        // be a pipe such as standard input.
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0 || c == '\n')
            break;
        // A line longer than 4096 bytes fails the whole read; an empty file gives an empty
        // password.
        if (line.size() >= kLongestPassword)
            return false;
        line += c;
    }
    // A CRLF line end loses its carriage return too.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

} // namespace

std::string PasswordFromFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("Impossible de lire le fichier du mot de passe " + path + " : " +
                                 std::strerror(errno));
    const FileCloser closer(fd);
    std::string line;
    if (!ReadLine(fd, line))
        throw std::runtime_error("Impossible de lire le fichier du mot de passe " + path);
    return line;
}

std::optional<std::string> PasswordFromTerminal(const std::string& prompt) {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const FileCloser closer(fd);
    termios before{};
    if (::tcgetattr(fd, &before) != 0)
        return std::nullopt;
    termios quiet = before;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // Typed characters stay hidden but the final newline is still echoed, so the terminal moves to
    // a fresh line.
    quiet.c_lflag |= ECHONL;
    if (::write(fd, prompt.data(), prompt.size()) < 0 || ::tcsetattr(fd, TCSAFLUSH, &quiet) != 0)
        return std::nullopt;
    std::string line;
    const bool read = ReadLine(fd, line);
    ::tcsetattr(fd, TCSAFLUSH, &before);
    if (!read)
        return std::nullopt;
    return line;
}

} // namespace kalepo::cli
