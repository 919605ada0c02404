// The modem line against a real pseudo-terminal: the exact bytes, exclusive use, hang-up, and a
// port that takes nothing.

#include "contact/modem_line.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace kalepo {
namespace {

using namespace std::chrono_literals;
using testing::AsOrdinaryUser;
using testing::DeviceOpens;
using testing::PseudoTerminal;

TEST(ModemLine, WritesTheBytesExactlyAndHoldsThePort) {
    PseudoTerminal modem;
    auto line = ModemLine::open(modem.device());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->write("ATDT01 23 45 67 89\r\n", 3s));
    EXPECT_EQ(modem.received(), "ATDT01 23 45 67 89\r\n");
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
