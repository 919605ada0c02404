#include "contact/modem_line.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace kalepo {

namespace {

using Clock = std::chrono::steady_clock;

// How often the output queue is looked at while waiting for it to drain.
constexpr std::chrono::milliseconds kDrainPoll{10};

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Whether the device has sent everything it was given. A device that cannot tell counts as
// drained: the bytes were taken, which is all that can be known of it.
bool OutputDrained(int fd) {
    int queued = 0;
    return ::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0;
}

// The terminal's settings with the line discipline's rewriting switched off and everything
// else as it was: output processing (a LF sent as CR LF), echo (the modem's answer sent back to
// it), canonical input and its special characters, and the translation of received line ends.
// Speed, character size, parity and the stripping of the eighth bit that goes with it, flow
// control (IXON/IXOFF, CRTSCTS), break handling and the read time-outs (VMIN/VTIME) stay as the
// system has them.
termios WithoutRewriting(termios settings) {
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOPRT |
                                               ECHOKE | ICANON | ISIG | IEXTEN);
    settings.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR | ICRNL);
    return settings;
}

} // namespace

std::unique_ptr<ModemLine> ModemLine::open(const std::string& device) {
    if (device.empty())
        return nullptr;
    const int fd = ::open(device.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    const bool terminal = ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && ::isatty(fd);
    // The lock comes first: a line another open holds is left exactly as it is.
    if (!terminal || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    termios former{};
    if (::tcgetattr(fd, &former) != 0) {
        ::close(fd);
        return nullptr;
    }
    const termios plain = WithoutRewriting(former);
    if (::tcsetattr(fd, TCSANOW, &plain) != 0) {
        ::close(fd);
        return nullptr;
    }
    ::ioctl(fd, TIOCEXCL);
    return std::unique_ptr<ModemLine>(new ModemLine(fd, device, former));
}

ModemLine::~ModemLine() {
    // A hang-up drops what was not sent: otherwise the close would wait for a stuck line to
    // drain, which on a serial port can take half a minute.
    ::tcflush(fd_, TCOFLUSH);
    // The port is left as it was found, for whatever uses it next.
    ::tcsetattr(fd_, TCSANOW, &former_);
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
}

bool ModemLine::write(std::string_view bytes, std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    bool ok = true;
    while (ok && !bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN) {
            ok = false;
            break;
        }
        // The device takes nothing for now: wait until it can, up to the deadline.
        pollfd ready{fd_, POLLOUT, 0};
        const int left = MillisecondsLeft(deadline);
        if (left == 0 || (::poll(&ready, 1, left) < 0 && errno != EINTR))
            ok = false;
        else if (ready.revents & (POLLERR | POLLHUP | POLLNVAL))
            ok = false;
    }
    while (ok && !OutputDrained(fd_)) {
        if (MillisecondsLeft(deadline) == 0)
            ok = false;
        else
            std::this_thread::sleep_for(kDrainPoll);
    }
    if (!ok)
        ::tcflush(fd_, TCOFLUSH);
    return ok;
}

} // namespace kalepo
