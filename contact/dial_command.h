#pragma once
// What a modem is sent to dial a number, and which device stands for each serial port name.

#include "platform/ini_profile.h"

#include <QString>

#include <optional>
#include <string>

namespace kalepo {

// Whether the number can be sent to a modem as it is shown. The modem takes the command line up
// to its CR, so only a character that could end that line or break it is refused: the C0
// controls (CR, LF, NUL, ESC, ...), DEL, and the bytes the code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D), which other systems read as controls. A number holding one is not
// dialled at all rather than dialled changed: "123\nATH0\nATDT0899" would otherwise hang up and
// dial another number of the directory's choosing. Letters ("poste 12"), accents, the
// non-breaking space of a number copied from a web page and punctuation are the modem's to judge.
// A character the code page cannot hold has no byte to send and is refused too.
bool IsDialable(const QString& number);

// "ATDT", the number exactly as shown (spaces, letters and all) in the code page's bytes, CR,
// LF. Nothing when the number is not dialable.
std::optional<std::string> DialCommand(const QString& number);

// The device of a serial port name: "COM1" to "COM4" are /dev/ttyS0 to /dev/ttyS3 unless the
// settings file names another device for them (section "Devices", key "COM1"..."COM4", for
// instance a USB modem at /dev/ttyUSB0 or /dev/ttyACM0). Any other name has no device: empty.
QString SerialDeviceFor(const QString& portName, const IniProfile& settings);

} // namespace kalepo
