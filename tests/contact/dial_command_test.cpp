// The dial command's bytes and the device behind each port name.

#include "contact/dial_command.h"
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
    EXPECT_EQ(DialCommand(GetParam().number), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, DialCommandBytes,
    ::testing::Values(CommandCase{"TenDigitsInPairs", "01 23 45 67 89", "ATDT01 23 45 67 89\r\n"},
                      CommandCase{"TrailingSpacesKept", "0123  ", "ATDT0123  \r\n"},
                      CommandCase{"DotsAndSignsKept", "+33.1,23#", "ATDT+33.1,23#\r\n"},
                      CommandCase{"SeparatorsKept", "(01) 23-45/67", "ATDT(01) 23-45/67\r\n"},
                      CommandCase{"DialModifiers", "0W123P45T*#;", "ATDT0W123P45T*#;\r\n"},
                      CommandCase{"ToneLettersAnyCase", "0!@Abcd", "ATDT0!@Abcd\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DialCommand, TenDigitsInPairsAreTwentyBytes) {
    EXPECT_EQ(DialCommand("01 23 45 67 89")->size(), 20u);
}

// A character that is not part of a dial string could end the command and start another one
// (a card's "123\nATH0\nATDT0899" would hang up and dial another number): such a number has no
// command at all, rather than a changed one.
class NotDialable : public ::testing::TestWithParam<QString> {};

TEST_P(NotDialable, HasNoCommand) {
    EXPECT_FALSE(IsDialable(GetParam()));
    EXPECT_EQ(DialCommand(GetParam()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Numbers, NotDialable,
                         ::testing::Values(QStringLiteral("123\nATH0\nATDT0899"),
                                           QStringLiteral("123\r"), QStringLiteral("0123\x1b[2J"),
                                           QStringLiteral("0123\a"),
                                           QString::fromUtf8("0123\0ATH", 8),
                                           QStringLiteral("01\t23"), QStringLiteral("01\x7f"),
                                           QStringLiteral("01\u0085"), QStringLiteral("0123 é"),
                                           QStringLiteral("01 ☎"), QStringLiteral("01 23 poste 12"),
                                           QStringLiteral("0123&H")));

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
