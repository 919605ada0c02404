#pragma once
// A pseudo-terminal standing in for a serial port with a modem on it: the program opens the
// terminal's device by its name (/dev/pts/N) as it opens a serial port, and the test reads what
// the "modem" received from the other end. The terminal is left as the system creates it (line
// discipline on: output processing, echo, canonical input), as a serial port is before anyone
// sets it up, so a test sees what a program that leaves those on would send.

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace kalepo::testing {

class PseudoTerminal {
public:
    PseudoTerminal() {
        char name[256] = {};
        if (::openpty(&modem_, &port_, name, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
            return;
        }
        device_ = name;
        // Any user may try it, so that refusals come from the open itself.
        ::chmod(name, 0666);
    }
    ~PseudoTerminal() {
        if (port_ >= 0)
            ::close(port_);
        if (modem_ >= 0)
            ::close(modem_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The device name the program opens, e.g. "/dev/pts/3".
    const std::string& device() const { return device_; }

    // What the modem has received: every byte that arrives within the wait, up to a short pause.
    std::string received(std::chrono::milliseconds wait = std::chrono::milliseconds(1000)) {
        std::string bytes;
        int timeout = static_cast<int>(wait.count());
        for (;;) {
            pollfd ready{modem_, POLLIN, 0};
            if (::poll(&ready, 1, timeout) <= 0 || !(ready.revents & POLLIN))
                return bytes;
            char buffer[256];
            const ssize_t n = ::read(modem_, buffer, sizeof buffer);
            if (n <= 0)
                return bytes;
            bytes.append(buffer, static_cast<std::size_t>(n));
            timeout = 50;
        }
    }

    // The modem answers: the bytes arrive at the port as a modem's reply would.
    void answer(const std::string& bytes) {
        ASSERT_EQ(::write(modem_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // The port's line settings as they stand now.
    termios settings() const {
        termios now{};
        EXPECT_EQ(::tcgetattr(port_, &now), 0);
        return now;
    }

    // Gives the port other settings, as another program or the system's configuration may.
    void setSettings(const termios& settings) {
        ASSERT_EQ(::tcsetattr(port_, TCSANOW, &settings), 0);
    }

    // The port stops sending, as a serial port held by flow control does: writes are not taken.
    void stopOutput() { ::tcflow(port_, TCOOFF); }
    void resumeOutput() { ::tcflow(port_, TCOON); }

private:
    int modem_ = -1;
    int port_ = -1;
    std::string device_;
};

// Whether another open of the device for writing succeeds now (it is closed again at once).
inline bool DeviceOpens(const std::string& device) {
    const int fd = ::open(device.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace kalepo::testing
