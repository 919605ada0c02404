#include "vcard_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_set>

namespace kalepo::vcard {

namespace {

// The file's lines one after another, cut at CR LF, CR alone or LF alone. Line ends are found
// with memchr: this is the one pass over every byte of the file.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    bool Next(std::string_view& line) {
        if (pos_ >= text_.size())
            return false;
        const char* data = text_.data();
        const void* lf = std::memchr(data + pos_, '\n', text_.size() - pos_);
        const std::size_t end = lf ? static_cast<const char*>(lf) - data : text_.size();
        // A CR just before the LF belongs to the line end; a CR anywhere else ends a line.
        const std::size_t lineEnd = lf && end > pos_ && data[end - 1] == '\r' ? end - 1 : end;
        if (const void* cr = std::memchr(data + pos_, '\r', lineEnd - pos_)) {
            const std::size_t at = static_cast<const char*>(cr) - data;
            line = text_.substr(pos_, at - pos_);
            pos_ = at + 1;
        } else {
            line = text_.substr(pos_, lineEnd - pos_);
            pos_ = lf ? end + 1 : text_.size();
        }
        ++number_;
        return true;
    }
    // The line last read, counted from 1.
    std::size_t number() const { return number_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t number_ = 0;
};

// Only spaces and TABs: a line of zero bytes or other control characters is not a blank line
// but something that is not vCard.
bool IsBlank(std::string_view line) {
    for (const char c : line) {
        if (c != ' ' && c != '\t')
            return false;
    }
    return true;
}

bool StartsFolded(std::string_view line) {
    return !line.empty() && (line.front() == ' ' || line.front() == '\t');
}

// "BEGIN:VCARD" or "END:VCARD", in any case, blanks after it allowed. A line that starts with a
// blank continues a folded value, whatever it says. Asked of every line, so the first letter is
// looked at before anything else.
bool IsMarker(std::string_view line, std::string_view marker) {
    if (line.empty() || (line.front() != marker.front() && line.front() != marker.front() + 32))
        return false;
    return SameWord(TrimBlanks(line), marker);
}
bool IsBegin(std::string_view line) {
    return IsMarker(line, "BEGIN:VCARD");
}
bool IsEnd(std::string_view line) {
    return IsMarker(line, "END:VCARD");
}

// The index of the END:VCARD that closes the card begun at `begin`, skipping nested cards.
std::optional<std::size_t> EndOfCard(const std::vector<std::string_view>& lines,
                                     std::size_t begin) {
    int depth = 0;
    for (std::size_t j = begin + 1; j < lines.size(); ++j) {
        if (IsBegin(lines[j])) {
            ++depth;
        } else if (IsEnd(lines[j])) {
            if (depth == 0)
                return j;
            --depth;
        }
    }
    return std::nullopt;
}

// The position of the first ":" that is not inside a quoted parameter value.
std::size_t ValueColon(std::string_view line) {
    // Most lines have no double quote before their colon: two searches of the library's, which
    // look at many bytes at a time, find it.
    const std::size_t first = line.find(':');
    if (first == std::string_view::npos ||
        line.substr(0, first).find('"') == std::string_view::npos)
        return first;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return std::string_view::npos;
}

bool SaysQuotedPrintable(std::string_view line) {
    constexpr std::string_view kWord = "QUOTED-PRINTABLE";
    const std::string_view head = line.substr(0, ValueColon(line));
    for (std::size_t at = 0; at + kWord.size() <= head.size(); ++at) {
        if ((head[at] == 'Q' || head[at] == 'q') && SameWord(head.substr(at, kWord.size()), kWord))
            return true;
    }
    return false;
}

// Calls `onPart` for each part between unquoted `separator`s.
template <typename OnPart>
void ForEachOutsideQuotes(std::string_view text, char separator, OnPart onPart) {
    if (text.find('"') == std::string_view::npos) { // the usual case: every separator counts
        std::size_t start = 0;
        for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos;
             start = at + 1)
            onPart(text.substr(start, at - start));
        onPart(text.substr(start));
        return;
    }
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == separator && !quoted) {
            onPart(text.substr(start, i - start));
            start = i + 1;
        }
    }
    onPart(text.substr(start));
}

std::string_view Unquoted(std::string_view value) {
    value = TrimBlanks(value);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

// A LABEL parameter's value as plain text. Parameter values of 4.0 escape a line end as ^n, a
// double quote as ^' and ^ as ^^; writers (RFC 6350's own example among them) also use the
// value escapes \n, \\ and \, there. Either line end becomes CR LF, the directory's own.
std::string LabelDecoded(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if ((c == '^' || c == '\\') && i + 1 < value.size()) {
            const char next = value[i + 1];
            if (next == 'n' || next == 'N') {
                out += "\r\n";
                ++i;
                continue;
            }
            if (c == '^' && (next == '\'' || next == '^')) {
                out += next == '\'' ? '"' : '^';
                ++i;
                continue;
            }
            if (c == '\\' && (next == '\\' || next == ',' || next == ';')) {
                out += next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

void AddTypes(Property& property, std::string_view list) {
    ForEachOutsideQuotes(Unquoted(list), ',', [&](std::string_view type) {
        property.types.push_back(Lower(TrimBlanks(Unquoted(type))));
    });
}

// Properties whose BASE64 value is binary data by nature (a picture, a sound, a key).
bool IsBinaryByNature(std::string_view name) {
    return name == "PHOTO" || name == "LOGO" || name == "SOUND" || name == "KEY";
}

// What a card has already noted, so that each name is noted once: a set, since a card may name
// any number of character sets or properties, and a search of the list for each would take time
// growing with the square of the card's size.
struct Noted {
    std::unordered_set<std::string> charsets;
    std::unordered_set<std::string> binaryText;
    void Clear() {
        charsets.clear();
        binaryText.clear();
    }
};

bool HasNonAscii(std::string_view bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

// The value's bytes as UTF-8 into `out`, noting on the card a character set not known.
void DecodeValue(std::string_view bytes, std::string_view charset, Card& card, Noted& noted,
                 std::string& out) {
    DecodeCharset(bytes, charset, out);
    if (!charset.empty() && !IsKnownCharset(charset) && HasNonAscii(bytes) &&
        noted.charsets.emplace(charset).second)
        card.unknownCharsets.push_back(UnknownCharset{std::string(charset), IsValidUtf8(bytes)});
}

enum class LineRead { Property, LeftOut, Malformed };

// The name of a content line's property, without its group; empty when the line has none.
std::string_view PropertyName(std::string_view head) {
    std::string_view name = TrimBlanks(head.substr(0, std::min(head.find(';'), head.size())));
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos)
        name.remove_prefix(dot + 1);
    return name;
}

// "AGENT:" with nothing after it: 2.1 writes the agent's card on the lines that follow.
bool IsEmptyAgent(std::string_view line) {
    // Asked of every line of a card: most have a value, which the last character shows.
    line = TrimBlanks(line);
    if (line.empty() || line.back() != ':')
        return false;
    const std::size_t colon = ValueColon(line);
    return colon != std::string_view::npos && TrimBlanks(line.substr(colon + 1)).empty() &&
           SameWord(PropertyName(line.substr(0, colon)), "AGENT");
}

// 4.0's PREF=1 to PREF=100; anything else says nothing.
int PrefValue(std::string_view value) {
    value = Unquoted(value);
    if (value.empty() || value.size() > 3)
        return 0;
    int n = 0;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 100 ? n : 0;
}

// One unfolded content line as a property, into `property`. What the card should be told (a
// character set not known, binary data where text was meant) is noted on `card`.
LineRead ParseContentLine(std::string_view line, Property& property, Card& card, Noted& noted) {
    const std::size_t colon = ValueColon(line);
    if (colon == std::string_view::npos)
        return LineRead::Malformed;
    const std::string_view head = line.substr(0, colon);
    const std::string_view name = PropertyName(head);
    if (name.empty())
        return LineRead::Malformed;
    AssignUpper(property.name, name);
    property.types.clear();
    property.label.clear();
    property.pref = 0;

    bool quotedPrintable = false;
    bool binary = false;
    std::string_view charset;
    bool first = true;
    ForEachOutsideQuotes(head, ';', [&](std::string_view part) {
        if (first) { // the name
            first = false;
            return;
        }
        const std::string_view parameter = TrimBlanks(part);
        const auto equals = parameter.find('=');
        if (equals == std::string_view::npos) { // 2.1: a bare type or encoding
            if (SameWord(parameter, "QUOTED-PRINTABLE"))
                quotedPrintable = true;
            else if (SameWord(parameter, "BASE64"))
                binary = true;
            else if (!parameter.empty() && !SameWord(parameter, "8BIT") &&
                     !SameWord(parameter, "7BIT"))
                property.types.push_back(Lower(parameter));
            return;
        }
        const std::string_view key = TrimBlanks(parameter.substr(0, equals));
        const std::string_view value = parameter.substr(equals + 1);
        if (SameWord(key, "TYPE")) {
            AddTypes(property, value);
        } else if (SameWord(key, "ENCODING")) {
            const std::string_view encoding = Unquoted(value);
            if (SameWord(encoding, "QUOTED-PRINTABLE"))
                quotedPrintable = true;
            else if (SameWord(encoding, "BASE64") || SameWord(encoding, "B"))
                binary = true;
        } else if (SameWord(key, "CHARSET")) {
            charset = Unquoted(value);
        } else if (SameWord(key, "LABEL")) {
            property.label = LabelDecoded(DecodeCharset(Unquoted(value), ""));
        } else if (SameWord(key, "PREF")) {
            property.pref = PrefValue(value);
        }
    });
    if (property.pref == 0 &&
        std::find(property.types.begin(), property.types.end(), "pref") != property.types.end())
        property.pref = 1;
    const std::string_view value = line.substr(colon + 1);
    if (binary) {
        // Some 2.1 writers put a note or a name in BASE64: text is read, anything else is left
        // out and noted on the card.
        if (IsBinaryByNature(property.name)) {
            // One of four names: a look through the list costs nothing.
            if (std::find(card.binaryData.begin(), card.binaryData.end(), property.name) ==
                card.binaryData.end())
                card.binaryData.push_back(property.name);
            return LineRead::LeftOut;
        }
        const std::optional<std::string> decoded = DecodeBase64(value);
        if (!decoded || !LooksLikeText(*decoded)) {
            if (noted.binaryText.insert(property.name).second)
                card.binaryText.push_back(property.name);
            return LineRead::LeftOut;
        }
        DecodeValue(*decoded, charset, card, noted, property.value);
        return LineRead::Property;
    }
    if (quotedPrintable)
        DecodeValue(DecodeQuotedPrintable(value), charset, card, noted, property.value);
    else
        DecodeValue(value, charset, card, noted, property.value);
    return LineRead::Property;
}

std::string_view VersionOf(const std::vector<std::string_view>& lines, std::size_t begin,
                           std::size_t end) {
    for (std::size_t i = begin + 1; i < end; ++i) {
        const std::string_view line = TrimBlanks(lines[i]);
        if (line.size() > 8 && SameWord(line.substr(0, 8), "VERSION:"))
            return TrimBlanks(line.substr(8));
    }
    return {};
}

// Reads the card between the lines `begin` and `end` into `card`, whose storage is reused from
// one card to the next.
void ReadCard(const std::vector<std::string_view>& lines, std::size_t begin, std::size_t end,
              std::size_t firstLine, Card& card, Noted& noted) {
    std::size_t used = 0; // the properties before it hold this card's; the others are reused
    card.line = firstLine;
    card.unknownCharsets.clear();
    card.binaryText.clear();
    card.binaryData.clear();
    card.nestedCards.clear();
    card.malformedLines.clear();
    noted.Clear();
    const bool version21 = VersionOf(lines, begin, end) == "2.1";
    card.escapes = version21 ? Escapes::Version21 : Escapes::Modern;
    std::string logical;
    std::size_t k = begin + 1;
    while (k < end) {
        const std::size_t at = k;
        const std::string_view first = lines[k++];
        if (IsBlank(first) || StartsFolded(first))
            continue; // a stray continuation (of skipped binary data, say) or a blank line
        if (IsBegin(first)) {
            // A card inside the card: its lines belong to it, not to this one.
            card.nestedCards.push_back(firstLine + (k - 1 - begin));
            k = EndOfCard(lines, k - 1).value_or(end) + 1;
            continue;
        }
        const bool quotedPrintable = SaysQuotedPrintable(first);
        const bool softBreak = quotedPrintable && first.back() == '=';
        std::string_view whole = first; // most lines are whole as they stand
        if (softBreak || (k < end && StartsFolded(lines[k]))) {
            logical.assign(first);
            whole = {};
        }
        while (whole.empty() && k < end) {
            if (quotedPrintable && !logical.empty() && logical.back() == '=') {
                // A soft line break: the value goes on in the next line as it stands.
                logical.pop_back();
                logical += lines[k++];
            } else if (StartsFolded(lines[k])) {
                // 2.1 folds where a blank already was and keeps it; 3.0 and 4.0 insert one.
                logical += version21 ? lines[k] : lines[k].substr(1);
                ++k;
            } else {
                break;
            }
        }
        if (whole.empty())
            whole = logical;
        if (used == card.properties.size())
            card.properties.emplace_back();
        switch (ParseContentLine(whole, card.properties[used], card, noted)) {
        case LineRead::Property:
            ++used;
            break;
        case LineRead::Malformed:
            card.malformedLines.push_back(firstLine + (at - begin));
            break;
        case LineRead::LeftOut:
            break;
        }
    }
    card.properties.resize(used);
}

} // namespace

void ForEachCard(std::string_view fileBytes, const std::function<void(const Card&)>& onCard,
                 const std::function<void(const FileNote&)>& onNote) {
    std::string converted;
    if (fileBytes.size() >= 2 && ((static_cast<unsigned char>(fileBytes[0]) == 0xFF &&
                                   static_cast<unsigned char>(fileBytes[1]) == 0xFE) ||
                                  (static_cast<unsigned char>(fileBytes[0]) == 0xFE &&
                                   static_cast<unsigned char>(fileBytes[1]) == 0xFF))) {
        converted = Utf16ToUtf8(fileBytes);
        fileBytes = converted;
    } else if (fileBytes.substr(0, 3) == "\xEF\xBB\xBF") {
        fileBytes.remove_prefix(3);
    }

    // Each card's lines are gathered (nested cards included) and read as a whole; the file is
    // never held as lines all at once.
    LineReader reader(fileBytes);
    std::vector<std::string_view> lines;
    Card card;
    Noted noted;
    std::size_t cards = 0;
    std::size_t firstCutShort = 0;
    auto note = [&](FileNote::Kind kind, std::size_t line) {
        if (kind == FileNote::CutShort && firstCutShort == 0)
            firstCutShort = line;
        if (onNote)
            onNote(FileNote{kind, line});
    };
    std::string_view line;
    bool haveLine = reader.Next(line);
    bool begun = false; // a card began: from then on, a stray line is told, not fatal
    while (haveLine) {
        if (IsBlank(line)) {
            haveLine = reader.Next(line);
            continue;
        }
        if (!IsBegin(line)) {
            if (!begun)
                throw FormatError(reader.number(), std::string(kBeginExpected));
            note(FileNote::StrayLine, reader.number());
            haveLine = reader.Next(line);
            continue;
        }
        begun = true;
        const std::size_t first = reader.number();
        lines.assign(1, line);
        int depth = 0;            // inside cards of the card
        bool agentBefore = false; // the line before was an empty AGENT
        bool closed = false;
        bool nextBegun = false; // a BEGIN:VCARD of the next card cut this one short
        while (!closed && (haveLine = reader.Next(line))) {
            if (IsBegin(line)) {
                if (depth == 0 && !agentBefore) {
                    nextBegun = true;
                    break;
                }
                ++depth;
            } else if (IsEnd(line)) {
                closed = depth-- == 0;
            }
            agentBefore = depth == 0 && IsEmptyAgent(line);
            lines.push_back(line);
        }
        if (!closed) {
            note(FileNote::CutShort, first);
            if (!nextBegun)
                haveLine = false;
            continue; // `line` holds the next card's BEGIN:VCARD
        }
        ReadCard(lines, 0, lines.size() - 1, first, card, noted);
        onCard(card);
        ++cards;
        haveLine = reader.Next(line);
    }
    if (cards == 0) {
        if (firstCutShort != 0)
            throw FormatError(firstCutShort, std::string(kEndMissing));
        throw FormatError(1, std::string(kNoCard));
    }
}

std::vector<Card> ReadCards(std::string_view fileBytes) {
    std::vector<Card> cards;
    ForEachCard(fileBytes, [&](const Card& card) { cards.push_back(card); });
    return cards;
}

} // namespace kalepo::vcard
