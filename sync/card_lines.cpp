/*
 * Splits a card's text into unfolded content lines, finds where each line's name ends and where
 * the colon before its value is, and joins lines back into folded text. Every ContentLine that
 * SplitContentLines, MakeLine and WithValue return has passed through Describe, so its name,
 * nameEnd and colon match its text. WithValue then copies the group, name and parameters by those
 * offsets.
 */
#include "sync/card_lines.h"

#include "vcard/vcard_text.h"

namespace kalepo::sync {

namespace {

bool IsFolded(std::string_view line) {
    return !line.empty() && (line.front() == ' ' || line.front() == '\t');
}

// Fills in the name and the colon of a line's text.
void Describe(ContentLine& line) {
    const std::string_view text = line.text;
    std::size_t i = 0;
    while (i < text.size() && text[i] != ';' && text[i] != ':')
        ++i;
    line.nameEnd = i;
    bool quoted = false;
    std::size_t colon = std::string_view::npos;
    // The colon search skips any ':' between double quotes: in TEL;X="a:b":1, nameEnd is 3 and
    // colon is 11, not 8.
    for (std::size_t k = i; k < text.size(); ++k) {
        if (text[k] == '"')
            quoted = !quoted;
        else if (text[k] == ':' && !quoted) {
            colon = k;
            break;
        }
    }
    // Blanks are trimmed first, then everything up to the last '.' is dropped, so item1.TEL is
    // named TEL.
    std::string_view name = vcard::TrimBlanks(text.substr(0, i));
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos)
        name.remove_prefix(dot + 1);
    // With no unquoted colon or an empty name the line is no property: its name stays empty and
    // colon is set to the text's length.
    if (colon == std::string_view::npos || name.empty()) {
        line.name.clear();
        line.colon = text.size();
        return;
    }
    vcard::AssignUpper(line.name, name);
    line.colon = colon;
}

// Whether a parameter says how a value was written, or repeats it.
bool SaysHowWritten(std::string_view parameter) {
    parameter = vcard::TrimBlanks(parameter);
    const std::size_t equals = parameter.find('=');
    const std::string_view key = vcard::TrimBlanks(parameter.substr(0, equals));
    // Without '=' only a bare 2.1 encoding matches; with one, only the key before '=' counts.
    if (equals == std::string_view::npos)
        return vcard::SameWord(key, "QUOTED-PRINTABLE") || vcard::SameWord(key, "BASE64") ||
               vcard::SameWord(key, "8BIT") || vcard::SameWord(key, "7BIT");
    return vcard::SameWord(key, "VALUE") || vcard::SameWord(key, "ENCODING") ||
           vcard::SameWord(key, "CHARSET") || vcard::SameWord(key, "LABEL");
}

} // namespace

std::vector<ContentLine> SplitContentLines(std::string_view card) {
    std::vector<ContentLine> lines;
    std::size_t start = 0;
    while (start < card.size()) {
        // A physical line ends at CR LF, a lone LF or a lone CR, and each of these is consumed
        // once.
        std::size_t end = card.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = card.size();
        const std::string_view physical = card.substr(start, end - start);
        start = end;
        if (start < card.size() && card[start] == '\r')
            ++start;
        if (start < card.size() && card[start] == '\n')
            ++start;
        // A fold joins the line before it without its leading blank.
        if (IsFolded(physical) && !lines.empty()) {
            lines.back().text.append(physical.substr(1));
            continue;
        }
        if (vcard::TrimBlanks(physical).empty())
            continue;
        lines.emplace_back().text.assign(physical);
    }
    // Names and colons are found only once every fold is joined, since a fold may cut through a
    // name or a parameter.
    for (ContentLine& line : lines)
        Describe(line);
    return lines;
}

// parameters goes in as given, so when not empty it must start with ';' or it would run into the
// name.
ContentLine MakeLine(std::string_view name, std::string_view parameters, std::string_view value) {
    ContentLine line;
    line.text.assign(name);
    line.text += parameters;
    line.text += ':';
    line.text += value;
    Describe(line);
    return line;
}

ContentLine WithValue(const ContentLine& line, std::string_view value) {
    const std::string_view text = line.text;
    ContentLine out;
    out.text.assign(text.substr(0, line.nameEnd));
    const std::string_view parameters = text.substr(line.nameEnd, line.colon - line.nameEnd);
    // The parameters, each after its ";", split outside double quotes.
    bool quoted = false;
    std::size_t start = 0;
    // i runs up to the size itself so that the last parameter, which no ';' ends, is handled too;
    // the empty piece before the first ';' is skipped. From ;TYPE=HOME;ENCODING=b only ;TYPE=HOME
    // stays.
    for (std::size_t i = 0; i <= parameters.size(); ++i) {
        if (i < parameters.size() && parameters[i] == '"')
            quoted = !quoted;
        if (i < parameters.size() && (parameters[i] != ';' || quoted))
            continue;
        const std::string_view parameter = parameters.substr(start, i - start);
        start = i + 1;
        if (parameter.empty() || SaysHowWritten(parameter))
            continue;
        out.text += ';';
        out.text += parameter;
    }
    out.text += ':';
    out.text += value;
    Describe(out);
    return out;
}

std::string JoinContentLines(const std::vector<ContentLine>& lines) {
    std::string out;
    for (const ContentLine& line : lines)
        vcard::AppendFolded(out, line.text);
    return out;
}

} // namespace kalepo::sync
