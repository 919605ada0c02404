/*
 * Text helpers shared by reading and writing vCard. Values are escaped, unescaped and folded at 75
 * bytes, and quoted-printable and BASE64 are decoded. Declared character sets and UTF-16 are
 * turned into UTF-8, and UTF-8 is turned into the one-byte code page, with "?" for what it lacks.
 * AsciiRunEnd is the fast path that IsValidUtf8 and ToCodePage both use to skip plain ASCII. Case
 * helpers change ASCII letters only, so UTF-8 bytes pass through them untouched.
 */
#include "vcard_text.h"

#include "directory/codepage.h"
#include "directory/utf8.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace kalepo::vcard {

namespace {

// Bytes per written line: the first line holds 75, and each later line holds 74 after its leading
// space.
constexpr std::size_t kFoldWidth = 75;

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Either case of letter is accepted; -1 marks a byte that is not a hex digit.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Where the run of ASCII bytes that starts at `pos` ends. Nearly every value of a card is
// ASCII, so eight bytes are looked at together.
std::size_t AsciiRunEnd(std::string_view text, std::size_t pos) {
    // One bit per byte, the top one: any of them set means a byte of 0x80 or more is among the
    // eight. The byte-by-byte loop after the word loop finds exactly where that byte is and also
    // handles a tail shorter than eight bytes.
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    while (pos + 8 <= text.size()) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + pos, 8);
        if (word & kHighBits)
            break;
        pos += 8;
    }
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80)
        ++pos;
    return pos;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// ISO-8859-15 differs from ISO-8859-1 in eight places.
char32_t Latin9ToUnicode(unsigned char byte) {
    // Bytes not listed mean the same code point as in ISO-8859-1.
    switch (byte) {
    case 0xA4:
        return 0x20AC;
    case 0xA6:
        return 0x0160;
    case 0xA8:
        return 0x0161;
    case 0xB4:
        return 0x017D;
    case 0xB8:
        return 0x017E;
    case 0xBC:
        return 0x0152;
    case 0xBD:
        return 0x0153;
    case 0xBE:
        return 0x0178;
    default:
        return byte;
    }
}

// Each byte becomes one code point; the extra eighth reserved allows for the two-byte UTF-8 forms
// of bytes from 0x80 up.
template <typename ByteToUnicode>
std::string SingleByteToUtf8(std::string_view bytes, ByteToUnicode toUnicode) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char b : bytes)
        AppendUtf8(out, toUnicode(static_cast<unsigned char>(b)));
    return out;
}

} // namespace

// Backslash, semicolon and comma get a backslash. CRLF, a lone CR and a lone LF each become one
// "\n", so "a\r\nb" and "a\nb" both give "a\nb".
std::string EscapeText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 8);
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case ';':
            out += "\\;";
            break;
        case ',':
            out += "\\,";
            break;
        case '\r':
            out += "\\n";
            // The LF after a CR is skipped, so the pair yields a single escape.
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Cuts by byte count but backs off continuation bytes so that no character is split. Each piece
// ends with CRLF and a space. A 160-byte ASCII line gives pieces of 75, 74 and 11 bytes. A piece
// is cut only while more than the width remains, so `line[cut]` always exists.
void AppendFolded(std::string& out, std::string_view line) {
    std::size_t pos = 0;
    std::size_t width = kFoldWidth;
    while (line.size() - pos > width) {
        std::size_t cut = pos + width;
        while (cut > pos && IsContinuationByte(line[cut]))
            --cut;
        if (cut == pos) // not UTF-8 after all: cut where the width says
            cut = pos + width;
        out.append(line, pos, cut - pos);
        out += "\r\n ";
        pos = cut;
        width = kFoldWidth - 1; // the space that starts the next line counts
    }
    out.append(line, pos);
    out += "\r\n";
}

std::vector<std::string_view> SplitUnescaped(std::string_view value, char separator) {
    std::vector<std::string_view> parts;
    ForEachUnescapedPart(value, separator, [&](std::string_view part) { parts.push_back(part); });
    return parts;
}

namespace {

// Unescape, and with `comma21` "\," read as a comma in 2.1 too.
void UnescapeWith(std::string_view value, Escapes escapes, bool comma21, std::string& out) {
    // Clearing `out` lets a caller reuse one buffer and its capacity across values.
    out.clear();
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // The text up to the next backslash as it stands, in one copy.
        const void* found = std::memchr(value.data() + i, '\\', value.size() - i);
        const std::size_t backslash =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - value.data())
                  : value.size();
        out.append(value, i, backslash - i);
        i = backslash;
        if (i >= value.size())
            break;
        const char c = value[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (i + 1 == value.size()) {
            out += c;
            continue;
        }
        const char next = value[i + 1];
        // In 2.1 only "\;", "\\" (and "\," here) lose their backslash, so "a\b" stays "a\b". In
        // other versions "\n" or "\N" becomes CRLF, and any other escaped byte is kept alone: "\:"
        // gives ":".
        if (escapes == Escapes::Version21) {
            if (next == ';' || next == '\\' || (comma21 && next == ',')) {
                out += next;
                ++i;
            } else {
                out += c;
            }
        } else if (next == 'n' || next == 'N') {
            out += "\r\n";
            ++i;
        } else {
            out += next;
            ++i;
        }
    }
}

} // namespace

std::string Unescape(std::string_view value, Escapes escapes) {
    std::string out;
    Unescape(value, escapes, out);
    return out;
}

void Unescape(std::string_view value, Escapes escapes, std::string& out) {
    UnescapeWith(value, escapes, false, out);
}

// Differs from Unescape only for 2.1, where "\," is read as a comma.
void UnescapeUri(std::string_view value, Escapes escapes, std::string& out) {
    UnescapeWith(value, escapes, true, out);
}

std::string DecodeQuotedPrintable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only "=" followed by two hex digits becomes a byte, e.g. "=41" gives "A"; any other "="
        // is copied as it stands.
        if (text[i] == '=' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    std::size_t pos = 0;
    // ASCII runs are skipped whole, and each other position must start a sequence NextUtf8
    // accepts. Empty input counts as valid.
    while ((pos = AsciiRunEnd(bytes, pos)) < bytes.size()) {
        if (!NextUtf8(bytes, pos))
            return false;
    }
    return true;
}

std::string VisibleText(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size());
    auto shown = [&](unsigned code) {
        out += "\\x";
        out += kHex[code >> 4];
        out += kHex[code & 0xF];
    };
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[pos]);
        // C0 controls and DEL show as "\x" and two hex digits, so a tab becomes "\x09".
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F)
                shown(byte);
            else
                out += static_cast<char>(byte);
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        const auto c = NextUtf8(utf8, pos);
        // A byte that starts no valid sequence is shown as its value and passed one byte at a
        // time. Decoded code points up to 0x9F are C1 controls and are shown by their value, e.g.
        // U+0085 as "\x85".
        if (!c) {
            shown(byte);
            ++pos;
        } else if (*c <= 0x9F) {
            shown(static_cast<unsigned>(*c));
        } else {
            out.append(utf8, start, pos - start);
        }
    }
    return out;
}

std::string DecodeCharset(std::string_view bytes, std::string_view charset) {
    std::string out;
    DecodeCharset(bytes, charset, out);
    return out;
}

namespace {

// Compared with names already lowered and trimmed by the caller.
bool IsLatin1Name(std::string_view name) {
    return name == "iso-8859-1" || name == "latin1" || name == "iso8859-1" || name == "l1";
}
bool IsLatin9Name(std::string_view name) {
    return name == "iso-8859-15" || name == "latin9" || name == "iso8859-15";
}
bool IsWindows1252Name(std::string_view name) {
    return name == "windows-1252" || name == "cp1252" || name == "x-cp1252";
}

} // namespace

bool IsKnownCharset(std::string_view charset) {
    // Case and surrounding blanks are ignored, so " UTF-8" is known.
    const std::string name = Lower(TrimBlanks(charset));
    return IsLatin1Name(name) || IsLatin9Name(name) || IsWindows1252Name(name) || name == "utf-8" ||
           name == "utf8" || name == "us-ascii" || name == "ascii";
}

// Each letter adds 6 bits, and a byte is emitted whenever 8 or more are held; older bits shifted
// out of the top do not matter, since the mask takes only the needed byte. Fewer than 8 leftover
// bits are dropped, so missing padding is accepted. "QQ==" gives 12 bits, so one byte, 'A', and 4
// bits dropped. Blanks are skipped anywhere; any other byte, or data after "=", gives nothing.
// Empty text gives an empty string.
std::optional<std::string> DecodeBase64(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int held = 0;
    bool ended = false; // after "=" only more "=" and blanks may come
    for (const char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else if (c == '=') {
            ended = true;
            continue;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        else
            return std::nullopt;
        if (ended)
            return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    return out;
}

// Tab, CR and LF are allowed, while other C0 controls and DEL are not. Bytes from 0x80 up all pass
// without any UTF-8 check, and empty input counts as text.
bool LooksLikeText(std::string_view bytes) {
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\t' && b != '\r' && b != '\n') || b == 0x7F)
            return false;
    }
    return true;
}

void DecodeCharset(std::string_view bytes, std::string_view charset, std::string& out) {
    // An empty charset, or a name not listed here, falls through to the UTF-8 test.
    if (!charset.empty()) {
        const std::string name = Lower(TrimBlanks(charset));
        if (IsLatin1Name(name)) {
            out = SingleByteToUtf8(bytes, [](unsigned char b) { return char32_t(b); });
            return;
        }
        if (IsLatin9Name(name)) {
            out = SingleByteToUtf8(bytes, Latin9ToUnicode);
            return;
        }
        if (IsWindows1252Name(name)) {
            out = Cp1252ToUtf8(bytes);
            return;
        }
    }
    // UTF-8, US-ASCII, or undeclared text: UTF-8 when it is valid UTF-8.
    if (IsValidUtf8(bytes))
        out.assign(bytes);
    else
        out = Cp1252ToUtf8(bytes);
}

std::string Utf16ToUtf8(std::string_view bytes) {
    // The first two bytes are taken as the byte order mark and never decoded: FE first means
    // big-endian, anything else little-endian. An odd last byte is ignored.
    const bool bigEndian = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE;
    std::string out;
    out.reserve(bytes.size() / 2);
    auto unit = [&](std::size_t at) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[at]);
        const auto b = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
        char32_t c = unit(at);
        // A high surrogate joins the next unit only when that unit's two bytes exist and it is a
        // low surrogate. D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && at + 3 < bytes.size()) {
            const char32_t low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD; // a lone surrogate: a character no code page holds
        AppendUtf8(out, c);
    }
    return out;
}

CodePageText ToCodePage(std::string_view utf8) {
    CodePageText result;
    result.replaced = ToCodePage(utf8, result.bytes);
    return result;
}

// Returns how many "?" were put in for bytes that are not UTF-8 or characters the code page lacks;
// a "?" already in the text is not counted.
std::size_t ToCodePage(std::string_view utf8, std::string& out) {
    out.clear();
    out.reserve(utf8.size());
    std::size_t replaced = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // Most text is ASCII, the same in the code page: copied a run at a time.
        const std::size_t asciiEnd = AsciiRunEnd(utf8, pos);
        out.append(utf8, pos, asciiEnd - pos);
        pos = asciiEnd;
        if (pos >= utf8.size())
            break;
        const auto c = NextUtf8(utf8, pos);
        if (!c) {
            // A bad lead byte and the continuation bytes after it become a single "?", so E2 80
            // followed by "x" gives "?x".
            ++pos;
            while (pos < utf8.size() && IsContinuationByte(utf8[pos]))
                ++pos;
            out += '?';
            ++replaced;
            continue;
        }
        if (const auto byte = UnicodeToCp1252(*c)) {
            out += static_cast<char>(*byte);
        } else {
            out += '?';
            ++replaced;
        }
    }
    return replaced;
}

// Only ASCII letters compare without case; any other bytes must match exactly.
bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = LowerAscii(c);
    return out;
}

void AssignUpper(std::string& out, std::string_view text) {
    out.assign(text);
    for (char& c : out)
        c = UpperAscii(c);
}

} // namespace kalepo::vcard
