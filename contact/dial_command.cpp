#include "contact/dial_command.h"

#include <algorithm>
#include <string_view>

namespace kalepo {

namespace {

constexpr std::string_view kDialCharacters = "0123456789+*#,;!@WPTABCDwptabcd .-()/";

bool IsDialCharacter(QChar c) {
    return c.unicode() < 0x80 &&
           kDialCharacters.find(static_cast<char>(c.unicode())) != std::string_view::npos;
}

} // namespace

bool IsDialable(const QString& number) {
    return std::all_of(number.begin(), number.end(), IsDialCharacter);
}

std::optional<std::string> DialCommand(const QString& number) {
    if (!IsDialable(number))
        return std::nullopt;
    return "ATDT" + number.toStdString() + "\r\n";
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
