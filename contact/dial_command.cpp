#include "contact/dial_command.h"

#include "platform/code_page_text.h"

#include <algorithm>

namespace kalepo {

namespace {

// A byte that could end the modem's command line or break it: the C0 controls (CR ends the
// line, LF, ESC, NUL, XON/XOFF ...), DEL, and the code page's undefined bytes, which other code
// pages and terminals in between read as C1 controls.
bool BreaksTheCommandLine(char character) {
    const auto byte = static_cast<unsigned char>(character);
    return byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F ||
           byte == 0x90 || byte == 0x9D;
}

// The number as the port gets it, in the code page like every text of the directory; nothing
// when it has a character that could break the command line or no byte at all.
std::optional<std::string> DialBytes(const QString& number) {
    std::optional<std::string> bytes = ToCodePage(number);
    if (!bytes || std::any_of(bytes->begin(), bytes->end(), BreaksTheCommandLine))
        return std::nullopt;
    return bytes;
}

} // namespace

bool IsDialable(const QString& number) {
    return DialBytes(number).has_value();
}

std::optional<std::string> DialCommand(const QString& number) {
    const std::optional<std::string> bytes = DialBytes(number);
    if (!bytes)
        return std::nullopt;
    return "ATDT" + *bytes + "\r\n";
}

QString SerialDeviceFor(const QString& portName, const IniProfile& settings) {
    static const QString kPorts[] = {QStringLiteral("COM1"), QStringLiteral("COM2"),
                                     QStringLiteral("COM3"), QStringLiteral("COM4")};
    for (int i = 0; i < 4; ++i) {
        if (portName == kPorts[i]) {
            const QString named = settings.readString(QStringLiteral("Devices"), portName);
            return named.isEmpty() ? QStringLiteral("/dev/ttyS%1").arg(i) : named;
        }
    }
    return {};
}

} // namespace kalepo
