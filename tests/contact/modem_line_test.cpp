// The modem line against a real pseudo-terminal: the exact bytes, exclusive use, hang-up, and a
// port that takes nothing.

#include "contact/modem_line.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <termios.h>

namespace kalepo {
namespace {

using namespace std::chrono_literals;
using testing::AsOrdinaryUser;
using testing::DeviceOpens;
using testing::PseudoTerminal;

// On a terminal left as the system creates it, the line discipline would send a LF as CR LF
// ("ATDT01 23 45 67 89\r\r\n", 21 bytes) and hold back or change other bytes.
struct BytesCase {
    const char* name;
    std::string bytes;
};

void PrintTo(const BytesCase& c, std::ostream* os) {
    *os << c.name;
}

class BytesOnTheLine : public ::testing::TestWithParam<BytesCase> {};

TEST_P(BytesOnTheLine, ReachTheModemExactly) {
    PseudoTerminal modem;
    auto line = ModemLine::open(modem.device());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->write(GetParam().bytes, 3s));
    EXPECT_EQ(modem.received(), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, BytesOnTheLine,
    ::testing::Values(BytesCase{"TwentyBytesOfADial", "ATDT01 23 45 67 89\r\n"},
                      BytesCase{"HangUp", "ATH\r\n"}, BytesCase{"LineEndsAndTab", "\n\r\n\t\r"},
                      BytesCase{"HighBytesAndDelete", "ATDT\xe9\xff\x7f\r\n"},
                      BytesCase{"TerminalControls", "ATDT\x1b\x04\x03\x13\x11\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModemLine, TheModemsAnswerIsNotEchoedBackToIt) {
    PseudoTerminal modem;
    auto line = ModemLine::open(modem.device());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->write("ATDT0123\r\n", 3s));
    EXPECT_EQ(modem.received(), "ATDT0123\r\n");
    modem.answer("OK\r\nCONNECT 9600\r\nNO CARRIER\r\n");
    EXPECT_EQ(modem.received(300ms), "");
}

// Only the rewriting is switched off while the line is held; hang-up puts the port back as the
// system had it.
TEST(ModemLine, LeavesSpeedParityFlowControlAndTimeOutsAsTheSystemHasThem) {
    PseudoTerminal modem;
    termios system = modem.settings();
    ASSERT_TRUE(system.c_oflag & OPOST) << "the test's terminal is not as the system creates it";
    ASSERT_TRUE(system.c_lflag & ECHO);
    // Settings a modem's port might have, all to be left alone.
    ::cfsetispeed(&system, B2400);
    ::cfsetospeed(&system, B2400);
    system.c_cflag = (system.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7 | PARENB | CRTSCTS;
    system.c_iflag |= IXON | IXOFF | INPCK | ISTRIP;
    system.c_cc[VMIN] = 0;
    system.c_cc[VTIME] = 7;
    system.c_cc[VSTOP] = 0x13;
    modem.setSettings(system);
    const termios before = modem.settings();

    auto line = ModemLine::open(modem.device());
    ASSERT_NE(line, nullptr);
    const termios held = modem.settings();
    EXPECT_FALSE(held.c_oflag & OPOST);
    EXPECT_FALSE(held.c_lflag & (ECHO | ECHONL | ICANON | ISIG | IEXTEN));
    EXPECT_FALSE(held.c_iflag & (ICRNL | INLCR | IGNCR));
    EXPECT_EQ(held.c_cflag, before.c_cflag);
    EXPECT_EQ(::cfgetospeed(&held), ::cfgetospeed(&before));
    EXPECT_EQ(::cfgetispeed(&held), ::cfgetispeed(&before));
    const tcflag_t kept = IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK | BRKINT | IGNBRK | ISTRIP;
    EXPECT_EQ(held.c_iflag & kept, before.c_iflag & kept);
    EXPECT_EQ(held.c_oflag & ~static_cast<tcflag_t>(OPOST),
              before.c_oflag & ~static_cast<tcflag_t>(OPOST));
    EXPECT_EQ(0, std::memcmp(held.c_cc, before.c_cc, sizeof held.c_cc));

    line.reset(); // hang-up
    const termios after = modem.settings();
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(0, std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc));
}

TEST(ModemLine, ASecondOpenIsRefusedWhileTheLineIsHeld) {
    PseudoTerminal modem;
    auto line = ModemLine::open(modem.device());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(ModemLine::open(modem.device()), nullptr);
    {
        // The system itself refuses any other user's open of the held terminal.
        AsOrdinaryUser ordinary;
        EXPECT_FALSE(DeviceOpens(modem.device()));
    }
    line.reset(); // hang-up
    EXPECT_NE(ModemLine::open(modem.device()), nullptr);
    AsOrdinaryUser ordinary;
    EXPECT_TRUE(DeviceOpens(modem.device()));
}

TEST(ModemLine, APortThatTakesNothingFailsAtTheTimeOutAndSendsNothingLater) {
    PseudoTerminal modem;
    auto line = ModemLine::open(modem.device());
    ASSERT_NE(line, nullptr);
    modem.stopOutput();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(line->write("ATDT0123456789\r\n", 300ms));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 250ms) << "gave up without waiting for the port";
    EXPECT_LT(took, 3s) << "the write went on past its time-out";
    modem.resumeOutput();
    EXPECT_EQ(modem.received(200ms), "");
    // The line stays usable.
    EXPECT_TRUE(line->write("ATH\r\n", 3s));
    EXPECT_EQ(modem.received(), "ATH\r\n");
}

TEST(ModemLine, OnlyATerminalIsOpened) {
    testing::TempFolder folder;
    const std::string file = folder.file("not-a-modem");
    testing::WriteFileBytes(file, "keep me");
    EXPECT_EQ(ModemLine::open(file), nullptr);
    EXPECT_EQ(testing::ReadFileBytes(file), "keep me");
    EXPECT_EQ(ModemLine::open(folder.file("missing")), nullptr);
    EXPECT_EQ(ModemLine::open(""), nullptr);
    EXPECT_EQ(ModemLine::open("/dev/null"), nullptr);
}

} // namespace
} // namespace kalepo
