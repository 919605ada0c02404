#include "vcard_export.h"

#include "directory/codepage.h"
#include "vcard_mapping.h"
#include "vcard_text.h"
#include "vcard_uid.h"

#include <unordered_map>
#include <vector>

namespace kalepo::vcard {

namespace {

std::string EscapedText(std::string_view codePageText) {
    return EscapeText(Cp1252ToUtf8(codePageText));
}

void AppendProperty(std::string& out, std::string& line, std::string_view name,
                    std::string_view value) {
    line.assign(name);
    line += ':';
    line += value;
    AppendFolded(out, line);
}

void AppendField(std::string& out, std::string& line, const FieldMapping& row,
                 std::string_view text) {
    // A web address too is written as text, its commas and semicolons escaped: Python's vobject,
    // behind contact programs and CardDAV servers, reads URL as text and keeps only what comes
    // before its first bare comma, and such a server writes "\," and "\;" there itself.
    const std::string value = EscapedText(text);
    line.assign(row.property);
    if (!row.types.empty()) {
        line += ";TYPE=";
        line += row.types;
    }
    line += ':';
    line.append(row.component, ';');
    line += value;
    line.append(row.components - row.component - 1, ';');
    AppendFolded(out, line);
    if (!row.asTyped.empty())
        AppendProperty(out, line, row.asTyped, value);
}

// Where an entry stands: what its card says of its place.
struct Place {
    std::string_view path; // CATEGORIES
    std::size_t order;     // from 1
    std::size_t parent;    // the parent's order, 0 at the top level
    const EntryUid& uid;
};

void AppendCard(std::string& out, std::string& line, const DirectoryNode& node,
                const Place& place) {
    const EntryRecord record = node.record();
    // An empty title has a readable stand-in: some programs drop or refuse a card without a name.
    const std::string title =
        node.title().empty() ? std::string(kStandInTitle) : EscapedText(node.title());
    out += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    AppendProperty(out, line, kUidProperty, place.uid.Text());
    AppendProperty(out, line, kNamedProperty, title);
    // The whole title as the family name: how the user orders names is the user's own. (Cleared
    // and appended: GCC 12 warns wrongly about assign here in optimised builds.)
    line.clear();
    line += kNameProperty;
    line += ':';
    line += title;
    line.append(kNameComponents - 1, ';');
    AppendFolded(out, line);
    if (node.title().empty())
        AppendProperty(out, line, kExactTitleProperty, "\"\"");
    for (const FieldMapping& row : kFieldMappings) {
        const std::string_view text = row.get(record);
        if (!text.empty())
            AppendField(out, line, row, text);
    }
    AppendProperty(out, line, kPlaceProperty, place.path);
    AppendProperty(out, line, kOrderProperty, std::to_string(place.order));
    if (place.parent > 0)
        AppendProperty(out, line, kParentProperty, std::to_string(place.parent));
    out += "END:VCARD\r\n";
}

} // namespace

std::string PathComponent(std::string_view title) {
    if (title.empty())
        return std::string(kEmptyTitleInPath);
    std::string utf8;
    utf8.reserve(title.size() + 4);
    for (const char c : Cp1252ToUtf8(title)) {
        if (c == kPathSeparator)
            utf8 += kSlashInTitle;
        else
            utf8 += c;
    }
    return EscapeText(utf8);
}

void ForEachExportedCard(const DirectoryTree& tree,
                         const std::function<void(std::string_view, std::string_view)>& onCard,
                         const Progress& progress) {
    // By level, for the entries of the parent being walked: their CATEGORIES value, their parent's
    // order and UID, and how many siblings so far had each title (a child's UID counts them).
    struct Level {
        std::string path;
        std::size_t parentOrder = 0;
        EntryUid parentUid;
        const DirectoryNode* parent = nullptr;
        std::unordered_map<std::string_view, std::size_t> titlesSeen;
    };
    std::vector<Level> levels(1);
    // Asked every so many entries: often enough for a progress box, rarely enough to cost nothing.
    constexpr std::size_t kProgressEvery = 256;
    std::size_t order = 0;
    std::string card;
    std::string line;
    ForEachWithLevel(tree, [&](const DirectoryNode& node, std::size_t level) {
        Level& here = levels[level];
        if (here.parent != node.parent()) { // the first child of another parent
            here.parent = node.parent();
            // A map emptied keeps its buckets, which clear() walks: one left large by a big
            // family is dropped, so that the small ones after it cost nothing.
            if (here.titlesSeen.bucket_count() > 64)
                here.titlesSeen = {};
            else
                here.titlesSeen.clear();
        }
        const EntryUid uid = here.parentUid.Child(node.title(), here.titlesSeen[node.title()]++);
        ++order;
        card.clear();
        AppendCard(card, line, node, Place{here.path, order, here.parentOrder, uid});
        onCard(uid.Text(), card);
        if (progress && order % kProgressEvery == 0 && !progress(order, tree.EntryCount()))
            throw Cancelled{};
        if (node.childCount() == 0)
            return;
        if (levels.size() < level + 2)
            levels.resize(level + 2); // `here` may have moved
        const Level& parent = levels[level];
        Level& below = levels[level + 1];
        below.path = parent.path;
        if (level > 0)
            below.path += kPathSeparator;
        below.path += PathComponent(node.title());
        below.parentOrder = order;
        below.parentUid = uid;
    });
}

std::string ExportVCards(const DirectoryTree& tree, const Progress& progress) {
    std::string out;
    out.reserve(tree.EntryCount() * 400);
    ForEachExportedCard(
        tree, [&](std::string_view, std::string_view card) { out += card; }, progress);
    return out;
}

} // namespace kalepo::vcard
