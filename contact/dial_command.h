#pragma once
// What a modem is sent to dial a number, and which device stands for each serial port name.

#include "platform/ini_profile.h"

#include <QString>

#include <optional>
#include <string>

namespace kalepo {

// Whether the number holds only what a modem's dial string can hold: digits, the dial
// modifiers (+ * # , ; ! @ W P T and the tones A to D, in either case) and the separators
// people write numbers with (spaces, . - ( ) /), which modems pass over. Anything else, a line
// break or an escape above all, could end the dial command and start another one of the
// directory's choosing, so such a number is not dialled at all rather than dialled changed.
bool IsDialable(const QString& number);

// "ATDT", the number exactly as shown (spaces, dots and all), CR, LF. Nothing when the number
// is not dialable.
std::optional<std::string> DialCommand(const QString& number);

// The device of a serial port name: "COM1" to "COM4" are /dev/ttyS0 to /dev/ttyS3 unless the
// settings file names another device for them (section "Devices", key "COM1"..."COM4", for
// instance a USB modem at /dev/ttyUSB0 or /dev/ttyACM0). Any other name has no device: empty.
QString SerialDeviceFor(const QString& portName, const IniProfile& settings);

} // namespace kalepo
