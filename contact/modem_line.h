#pragma once
// A modem line: a serial device held open for this program alone from the dial until the
// hang-up. Closing it (destroying the object) drops the line, as a modem hangs up when its port
// is closed.
//
// Plain POSIX calls rather than Qt SerialPort: the device is opened without waiting for a
// carrier and without making it our controlling terminal (O_NOCTTY | O_NONBLOCK), only the line
// discipline's rewriting is switched off (output processing, echo, canonical input: the bytes
// written are the bytes sent, as on a port without a line discipline) while speed, parity, flow
// control and time-outs are left as the system has them, and the write has a real deadline (poll,
// then a check that the device's output queue has drained), so a port that takes nothing cannot
// freeze the window. Exclusive use is an flock on the device, which every later open by this or
// another cooperating program meets, plus TIOCEXCL, which makes the system refuse further opens of
// the terminal by ordinary users outright.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include <termios.h>

namespace kalepo {

class ModemLine {
public:
    // The line on the device, or nothing when it cannot be had: no such device, not a terminal
    // (a modem is one; a plain file named by mistake is never written over), no permission,
    // held by another open, or settings that cannot be read or set.
    static std::unique_ptr<ModemLine> open(const std::string& device);

    // Hangs up: drops what was not sent and puts the port's former settings back.
    ~ModemLine();
    ModemLine(const ModemLine&) = delete;
    ModemLine& operator=(const ModemLine&) = delete;

    // Writes the bytes, all of them in one write when the device takes them at once, and waits
    // until they have left the device's output queue. False when that has not happened by the
    // time-out or the device reports an error; what was not sent by then is discarded, so a
    // command reported as not written never goes out later.
    bool write(std::string_view bytes, std::chrono::milliseconds timeout);

    const std::string& device() const { return device_; }

private:
    ModemLine(int fd, std::string device, const termios& former)
        : fd_(fd), device_(std::move(device)), former_(former) {}

    int fd_;
    std::string device_;
    termios former_; // the settings the port had, put back at hang-up
};

} // namespace kalepo
