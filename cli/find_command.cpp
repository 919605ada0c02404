/*
 * Runs the find command: its arguments are read and checked, the typed UTF-8 text is turned into
 * the code page, the directory is loaded read-only, and every matching field of every hit is
 * written through OutputPieces, either as TAB-separated lines or as a JSON array. Every problem
 * after the arguments are accepted is caught here and turned into status 2, so status 1 only ever
 * means that nothing matched.
 */
#include "cli/find_command.h"

#include "cli/json_dump.h"
#include "cli/output_pieces.h"
#include "cli/standard_output.h"
#include "directory/codepage.h"
#include "directory/directory_error.h"
#include "directory/directory_file.h"

#include <cstdio>
#include <new>
#include <vector>

namespace kalepo {

namespace {

constexpr int kExitFound = 0;
constexpr int kExitNothingFound = 1;
// Not "nothing found": a script must be able to tell a directory it could not read from one
// without the text.
constexpr int kExitTrouble = 2;

// One text on one line of a terminal: CR LF and every control character become one space each
// (the code page's five undefined bytes stand for C1 controls, which a terminal obeys too).
std::string OneLine(std::string_view bytes) {
    std::string line;
    line.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // For CR LF, the LF is skipped and the CR, being a control, becomes the single space:
        // "a\r\nb" gives "a b". A lone LF or CR also gives one space.
        if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        const bool control =
            b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        line += control ? ' ' : bytes[i];
    }
    // Controls are tested on the code-page bytes, before conversion, because its undefined bytes
    // become multi-byte sequences in UTF-8.
    return Cp1252ToUtf8(line);
}

using Pieces = OutputPieces;

// A TAB inside a title or field becomes a space in OneLine, so the two TABs written here are the
// only ones on the line and a script can split on them.
void AddLine(Pieces& out, const DirectoryNode& node, SearchField field) {
    std::string path;
    for (const std::string_view title : TitlePath(node)) {
        if (!path.empty())
            path += " > ";
        path += OneLine(title);
    }
    out += path;
    out += "\t";
    out += SearchFieldLabel(field);
    out += "\t";
    out += OneLine(SearchFieldText(node, field));
    out += "\n";
}

// `first` decides the separator: the first object follows "[" with a newline only, each later one
// with a comma. Unlike the text lines, values keep their line ends, escaped by JsonString.
void AddJsonObject(Pieces& out, const DirectoryNode& node, SearchField field, bool first) {
    out += first ? "\n  {\n    \"path\": [" : ",\n  {\n    \"path\": [";
    bool firstTitle = true;
    for (const std::string_view title : TitlePath(node)) {
        out += firstTitle ? "" : ", ";
        out += JsonString(Cp1252ToUtf8(title));
        firstTitle = false;
    }
    out += "],\n    \"field\": ";
    out += JsonString(SearchFieldKey(field));
    out += ",\n    \"value\": ";
    out += JsonString(Cp1252ToUtf8(SearchFieldText(node, field)));
    out += "\n  }";
}

// An empty text has no non-digit, so "--pays=" with nothing after it is accepted and gives an
// empty code.
bool AllDigits(std::string_view text) {
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

struct FindArguments {
    std::string directory;
    std::string text; // UTF-8, as typed
    bool json = false;
    DiallingPlan plan;
};

std::optional<FindArguments> ReadArguments(int argc, char** argv) {
    FindArguments arguments;
    std::vector<std::string_view> places;
    // The count starts at 2 because argv[1] is the command word. Options may come before, between
    // or after the two places, and a repeated option keeps its last value.
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--json") {
            arguments.json = true;
        } else if (argument.starts_with("--pays=")) {
            // 7 and 10 are the lengths of "--pays=" and "--prefixe=".
            arguments.plan.countryCode = argument.substr(7);
            if (!AllDigits(arguments.plan.countryCode))
                return std::nullopt;
        } else if (argument.starts_with("--prefixe=")) {
            arguments.plan.trunkPrefix = argument.substr(10);
            if (!AllDigits(arguments.plan.trunkPrefix))
                return std::nullopt;
        } else if (argument.starts_with("--")) {
            return std::nullopt;
        } else {
            places.push_back(argument);
        }
    }
    // Any count of places other than two, like an unknown "--" option, makes the caller show the
    // usage.
    if (places.size() != 2)
        return std::nullopt;
    arguments.directory = places[0];
    arguments.text = places[1];
    return arguments;
}

void SayTrouble(std::string_view text) {
    std::fprintf(stderr, "%s\n", std::string(text).c_str());
}

} // namespace

std::size_t WriteEntryHits(const DirectoryTree& tree, const EntryMatcher& matcher, bool json,
                           const std::function<void(std::string_view)>& write) {
    Pieces out(write);
    std::size_t written = 0;
    if (json)
        out += "[";
    // A hit may match in several fields. Each matching field gives its own line or object, in the
    // order of the SearchField values.
    ForEachEntryHit(tree, matcher, [&](const EntryHit& hit) {
        for (std::size_t f = 0; f < kSearchFieldCount; ++f) {
            const auto field = static_cast<SearchField>(f);
            if (!(hit.fields & FieldBit(field)))
                continue;
            if (json)
                AddJsonObject(out, *hit.node, field, written == 0);
            else
                AddLine(out, *hit.node, field);
            ++written;
        }
    });
    if (json)
        out += written == 0 ? "]\n" : "\n]\n";
    out.flush();
    return written;
}

std::optional<int> RunFindCommand(std::string_view command, int argc, char** argv) {
    if (command != "find")
        return std::nullopt;
    const std::optional<FindArguments> arguments = ReadArguments(argc, argv);
    if (!arguments)
        return std::nullopt;
    // The search runs on code-page bytes, so a character with no code-page byte could never match
    // and is reported as an error rather than as "nothing found".
    const std::optional<std::string> text = Utf8ToCp1252(arguments->text);
    if (!text) {
        SayTrouble("Le texte cherché contient un caractère qu'aucune fiche ne peut contenir "
                   "(il doit être écrit en UTF-8).");
        return kExitTrouble;
    }
    const EntryMatcher matcher(*text, arguments->plan);
    // An empty matcher gives nullopt, so the caller shows the usage and exits with its status.
    if (matcher.empty())
        return std::nullopt; // nothing to look for is a mistake, not a search
    // Every failure here says so and leaves 1 to mean "nothing matched" alone.
    try {
        const DirectoryTree tree = LoadDirectory(arguments->directory, RecordAccess::ReadOnly);
        const std::size_t found =
            WriteEntryHits(tree, matcher, arguments->json, WriteToStandardOutput);
        // The flush happens inside the try, so a failed write becomes status 2 instead of being
        // reported as 0 or 1.
        if (std::fflush(stdout) != 0)
            throw StandardOutputFailed();
        return found > 0 ? kExitFound : kExitNothingFound;
    } catch (const DirectoryError& error) {
        SayTrouble(ErrorDisplayText(error.what()));
    } catch (const std::bad_alloc&) {
        SayTrouble(ErrorDisplayText(kOutOfMemory));
    } catch (const StandardOutputFailed&) {
        SayTrouble(kStandardOutputFailedText);
    }
    return kExitTrouble;
}

} // namespace kalepo
