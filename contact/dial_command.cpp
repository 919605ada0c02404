#include "contact/dial_command.h"

#include "platform/code_page_text.h"

namespace kalepo {

std::optional<std::string> DialCommand(const QString& number) {
    std::optional<std::string> bytes = ToCodePage(number);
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
