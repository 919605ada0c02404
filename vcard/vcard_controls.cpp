/*
 * Finds control bytes and strips them from text in place, as its shape asks. One-line text turns
 * each line end and each TAB into a space and counts them, while memo text keeps CR LF and TAB.
 * Any other control byte is dropped and counted.
 */
#include "vcard_controls.h"

#include <algorithm>

namespace kalepo::vcard {

bool IsControlByte(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F ||
           byte == 0x90 || byte == 0x9D;
}

ControlsCleaned CleanControls(std::string& bytes, TextShape shape) {
    ControlsCleaned cleaned;
    const auto isControl = [](char c) { return IsControlByte(static_cast<unsigned char>(c)); };
    const auto first = std::find_if(bytes.begin(), bytes.end(), isControl);
    if (first == bytes.end())
        return cleaned; // the usual case: nothing to mend
    // Written in place: the text only shrinks, CR LF into one space or a control into nothing.
    std::size_t out = static_cast<std::size_t>(first - bytes.begin());
    for (std::size_t i = out; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (!isControl(c)) {
            bytes[out++] = c;
            continue;
        }
        // For example, one-line "a\r\nb" becomes "a b", with lineBreaks 1 and the LF skipped.
        const bool crLf = c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
        if (shape == TextShape::Memo) {
            if (crLf) {
                bytes[out++] = '\r';
                bytes[out++] = '\n';
                ++i;
            } else if (c == '\t') {
                bytes[out++] = c;
            } else {
                ++cleaned.removed;
            }
            continue;
        }
        // A lone CR or LF also becomes one space here, though a memo drops it.
        if (c == '\r' || c == '\n') {
            bytes[out++] = ' ';
            ++cleaned.lineBreaks;
            if (crLf)
                ++i;
        } else if (c == '\t') {
            bytes[out++] = ' ';
            ++cleaned.tabs;
        } else {
            ++cleaned.removed;
        }
    }
    // Cuts off the tail left over once the text has shrunk.
    bytes.resize(out);
    return cleaned;
}

} // namespace kalepo::vcard
