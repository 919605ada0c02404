#pragma once
// The text layer of vCard files: escaping, folding, quoted-printable, character sets, and the
// step from Unicode to the directory's code page.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalepo::vcard {

// A text value as a content line carries it: backslash, semicolon and comma escaped, every line
// end (CR LF, CR or LF) written as "\n".
std::string EscapeText(std::string_view utf8);

// Appends a content line followed by CR LF, folded so that no line is longer than 75 octets: a
// fold is CR LF and one space, and never falls inside a UTF-8 sequence.
void AppendFolded(std::string& out, std::string_view line);

// How backslashes are read. vCard 2.1 escapes only ";" (and a backslash before it); 3.0 and 4.0
// escape "\n" as a line end and any other character by itself ("\,", "\;", "\\", and the "\:"
// some programs write).
enum class Escapes { Version21, Modern };

// The parts of a value between unescaped separators (";" for structured values, "," for lists),
// still escaped.
std::vector<std::string_view> SplitUnescaped(std::string_view value, char separator);
// The same, part after part.
template <typename OnPart>
void ForEachUnescapedPart(std::string_view value, char separator, OnPart onPart) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\') {
            ++i;
        } else if (value[i] == separator) {
            onPart(value.substr(start, i - start));
            start = i + 1;
        }
    }
    onPart(value.substr(start));
}
// An escaped value as plain text; line ends come out as CR LF.
std::string Unescape(std::string_view value, Escapes escapes);
// The same into `out`, whose storage is reused.
void Unescape(std::string_view value, Escapes escapes, std::string& out);
// A web address as plain text into `out`. Writers give it bare or escaped as text ("\," and
// "\;", as vCard servers built on Python's vobject write it); no web address holds a backslash,
// so "\," means a comma in 2.1 too, which escapes only ";".
void UnescapeUri(std::string_view value, Escapes escapes, std::string& out);

// Quoted-printable bytes decoded ("=XX"); a "=" that starts no pair stays as it is.
std::string DecodeQuotedPrintable(std::string_view text);

// Bytes in a declared character set as UTF-8. Without a declaration, or with one we do not know,
// valid UTF-8 is taken as it is and anything else as Windows-1252, the code page older programs
// wrote without saying so.
std::string DecodeCharset(std::string_view bytes, std::string_view charset);
// The same into `out`, whose storage is reused.
void DecodeCharset(std::string_view bytes, std::string_view charset, std::string& out);

bool IsValidUtf8(std::string_view bytes);

// UTF-8 text as a terminal may show it: every control character (codes below 32, DEL, and the
// C1 controls U+0080 to U+009F) and every byte that is not part of valid UTF-8 is written as
// "\x" and two hexadecimal digits ("\x1B" for ESC), so that no escape sequence read from a file
// reaches the terminal as one.
std::string VisibleText(std::string_view utf8);

// Whether DecodeCharset knows the character set by that name (UTF-8 and US-ASCII included).
bool IsKnownCharset(std::string_view charset);

// BASE64 bytes decoded, blanks and line ends skipped; nothing when they are not BASE64.
std::optional<std::string> DecodeBase64(std::string_view text);
// Whether decoded bytes read as text: no control characters but TAB, CR and LF.
bool LooksLikeText(std::string_view bytes);

// UTF-16 text with its byte-order mark as UTF-8 (some mail programs export vCards so).
std::string Utf16ToUtf8(std::string_view bytes);

// UTF-8 text in the directory's code page: each character the code page cannot hold becomes "?".
struct CodePageText {
    std::string bytes;
    std::size_t replaced = 0;
};
CodePageText ToCodePage(std::string_view utf8);
// The same into `out`, whose storage is reused; returns how many characters became "?".
std::size_t ToCodePage(std::string_view utf8, std::string& out);

// ASCII case-insensitive comparison, and the lower- and upper-case forms of ASCII text.
bool SameWord(std::string_view a, std::string_view b);

// The same bytes. Names and types met on every property are compared against tables whose
// entries mostly differ from them in the first byte already, which is looked at before paying
// for a call that compares the rest.
inline bool SameBytes(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || (a.front() == b.front() && a == b));
}
std::string Lower(std::string_view text);
// `text` in upper case into `out`, whose storage is reused: asked once for every property read.
void AssignUpper(std::string& out, std::string_view text);
// Without leading and trailing spaces and TABs.
inline std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace kalepo::vcard
