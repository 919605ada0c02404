// The dial command's bytes, on their way to the port, and the device behind each port name.

#include "contact/dial_command.h"
#include "contact/modem_line.h"
#include "platform/code_page_text.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace kalepo {
namespace {

struct CommandCase {
    const char* name;
    QString number;
    std::string bytes;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

class DialCommandBytes : public ::testing::TestWithParam<CommandCase> {};

TEST_P(DialCommandBytes, AreAtdtTheNumberAsShownAndCrLf) {
    EXPECT_TRUE(IsDialable(GetParam().number));
    EXPECT_EQ(DialCommand(GetParam().number), GetParam().bytes);
}

// What the modem gets is the command's bytes exactly: nothing of the number turned into UTF-8,
// dropped or rewritten on the way.
TEST_P(DialCommandBytes, ReachThePortByteForByte) {
    const std::optional<std::string> command = DialCommand(GetParam().number);
    ASSERT_TRUE(command);
    testing::PseudoTerminal modem;
    auto line = ModemLine::open(modem.device());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->write(*command, std::chrono::seconds(3)));
    EXPECT_EQ(modem.received(), GetParam().bytes);
}

// The modem is sent the number as it is shown: letters, accents, the non-breaking space of a
// number copied from a web page and any punctuation are the modem's to take or leave, in the code
// page's bytes as the directory keeps them.
INSTANTIATE_TEST_SUITE_P(
    Numbers, DialCommandBytes,
    ::testing::Values(CommandCase{"TenDigitsInPairs", "01 23 45 67 89", "ATDT01 23 45 67 89\r\n"},
                      CommandCase{"TrailingSpacesKept", "0123  ", "ATDT0123  \r\n"},
                      CommandCase{"DotsAndSignsKept", "+33.1,23#", "ATDT+33.1,23#\r\n"},
                      CommandCase{"SeparatorsKept", "(01) 23-45/67", "ATDT(01) 23-45/67\r\n"},
                      CommandCase{"DialModifiers", "0W123P45T*#;", "ATDT0W123P45T*#;\r\n"},
                      CommandCase{"ToneLettersAnyCase", "0!@Abcd", "ATDT0!@Abcd\r\n"},
                      CommandCase{"Extension", "01 23 45 67 89 poste 12",
                                  "ATDT01 23 45 67 89 poste 12\r\n"},
                      CommandCase{"NonBreakingSpaces", QStringLiteral("01\u00a023\u00a045"),
                                  std::string("ATDT01\xa0") + "23\xa0" + "45\r\n"},
                      CommandCase{"AccentedLetter", QStringLiteral("0123 r\u00e9ception"),
                                  std::string("ATDT0123 r\xe9") + "ception\r\n"},
                      CommandCase{"SemicolonAlone", ";", "ATDT;\r\n"},
                      CommandCase{"PlusAlone", "+", "ATDT+\r\n"},
                      CommandCase{"Ampersand", "0123&H", "ATDT0123&H\r\n"},
                      CommandCase{"CodePageSigns", QStringLiteral("\u20ac\u2026\u0152\u00ff"),
                                  "ATDT\x80\x85\x8c\xff\r\n"},
                      CommandCase{"HighestLatinBytes", QStringLiteral("\u00a1\u00bf\u00d7\u00f7"),
                                  "ATDT\xa1\xbf\xd7\xf7\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DialCommand, TenDigitsInPairsAreTwentyBytes) {
    EXPECT_EQ(DialCommand("01 23 45 67 89")->size(), 20u);
}

// A character that could end the command line or break it (a card's "123\nATH0\nATDT0899"
// would hang up and dial another number) leaves the number without a command at all, rather than
// with a changed one; so does a character that has no byte in the code page.
class NotDialable : public ::testing::TestWithParam<QString> {};

TEST_P(NotDialable, HasNoCommand) {
    EXPECT_FALSE(IsDialable(GetParam()));
    EXPECT_EQ(DialCommand(GetParam()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, NotDialable,
    ::testing::Values(QStringLiteral("123\nATH0\nATDT0899"), QStringLiteral("123\r"),
                      QStringLiteral("0123\n"), QString::fromUtf8("0123\0ATH", 8),
                      QStringLiteral("0123\x1b[2J"), QStringLiteral("0123\a"),
                      QStringLiteral("01\t23"), QStringLiteral("01\x1f"), QStringLiteral("01\x7f"),
                      // The code page's undefined bytes, as a stored number shows them.
                      FromCodePage("01\x81"), FromCodePage("01\x8d"), FromCodePage("01\x8f"),
                      FromCodePage("01\x90"), FromCodePage("01\x9d"),
                      // C1 controls typed as such have no byte in the code page.
                      QStringLiteral("01\u0085"), QStringLiteral("01\u009b"),
                      QStringLiteral("01 \u260e"), QStringLiteral("01 \u2028")));

struct DeviceCase {
    const char* name;
    const char* ini;
    QString port;
    QString device;
};

void PrintTo(const DeviceCase& c, std::ostream* os) {
    *os << c.name;
}

class SerialDevice : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(SerialDevice, ComesFromThePortNameOrTheSettings) {
    testing::TempFolder folder;
    const std::string ini = folder.file("kalepo.ini");
    testing::WriteFileBytes(ini, GetParam().ini);
    EXPECT_EQ(SerialDeviceFor(GetParam().port, IniProfile(QString::fromStdString(ini))),
              GetParam().device);
}

INSTANTIATE_TEST_SUITE_P(
    Ports, SerialDevice,
    ::testing::Values(
        DeviceCase{"Com1", "", "COM1", "/dev/ttyS0"}, DeviceCase{"Com4", "", "COM4", "/dev/ttyS3"},
        DeviceCase{"NamedInSettings", "[Devices]\r\nCOM2=/dev/ttyUSB0\r\n", "COM2", "/dev/ttyUSB0"},
        DeviceCase{"OtherPortKeepsItsDefault", "[Devices]\r\nCOM2=/dev/ttyUSB0\r\n", "COM3",
                   "/dev/ttyS2"},
        DeviceCase{"EmptyValueKeepsTheDefault", "[Devices]\r\nCOM1=\r\n", "COM1", "/dev/ttyS0"},
        DeviceCase{"LowerCaseNameIsNoPort", "", "com1", ""},
        DeviceCase{"NoPortChecked", "", "", ""}, DeviceCase{"Com5IsNoPort", "", "COM5", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kalepo
