#pragma once
// What a modem is sent to dial a number, and which device stands for each serial port name.

#include "platform/ini_profile.h"

#include <QString>

#include <optional>
#include <string>

namespace kalepo {

// "ATDT", the number exactly as shown (spaces, dots and all), CR, LF: the bytes in the
// directory's code page. Nothing when the number holds a character that code page lacks.
std::optional<std::string> DialCommand(const QString& number);

// The device of a serial port name: "COM1" to "COM4" are /dev/ttyS0 to /dev/ttyS3 unless the
// settings file names another device for them (section "Devices", key "COM1"..."COM4", for
// instance a USB modem at /dev/ttyUSB0 or /dev/ttyACM0). Any other name has no device: empty.
QString SerialDeviceFor(const QString& portName, const IniProfile& settings);

} // namespace kalepo
