#include "vcard_export.h"

#include "directory/codepage.h"
#include "vcard_mapping.h"
#include "vcard_text.h"

#include <vector>

namespace kalepo::vcard {

namespace {

std::string EscapedText(std::string_view codePageText) {
    return EscapeText(Cp1252ToUtf8(codePageText));
}

void AppendField(std::string& out, std::string& line, const FieldMapping& row,
                 std::string_view text) {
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
    if (!row.asTyped.empty()) {
        line.assign(row.asTyped);
        line += ':';
        line += value;
        AppendFolded(out, line);
    }
}

void AppendCard(std::string& out, const DirectoryNode& node, std::string_view path) {
    static const EntryRecord kEmpty{};
    const EntryRecord& record = node.record() ? *node.record() : kEmpty;
    const std::string title = EscapedText(node.title());
    std::string line;
    out += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    line.assign(kNamedProperty);
    line += ':';
    line += title;
    AppendFolded(out, line);
    // The whole title as the family name: how the user orders names is the user's own.
    line.assign(kNameProperty);
    line += ':';
    line += title;
    line.append(kNameComponents - 1, ';');
    AppendFolded(out, line);
    for (const FieldMapping& row : kFieldMappings) {
        const std::string_view text = row.get(record);
        if (!text.empty())
            AppendField(out, line, row, text);
    }
    line.assign(kPlaceProperty);
    line += ':';
    line += path;
    AppendFolded(out, line);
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

std::string ExportVCards(const DirectoryTree& tree, const Progress& progress) {
    std::string out;
    if (tree.EntryCount() == 0)
        return out;
    out.reserve(tree.EntryCount() * 320);
    // `paths[level]` is the CATEGORIES value of the nodes at that level, built once per parent,
    // before its children come.
    std::vector<std::string> paths{std::string()};
    // Asked every so many entries: often enough for a progress box, rarely enough to cost nothing.
    constexpr std::size_t kProgressEvery = 256;
    std::size_t written = 0;
    ForEachWithLevel(tree, [&](const DirectoryNode& node, std::size_t level) {
        AppendCard(out, node, paths[level]);
        if (progress && ++written % kProgressEvery == 0 && !progress(written, tree.EntryCount()))
            throw Cancelled{};
        if (node.childCount() == 0)
            return;
        paths.resize(level + 2);
        paths[level + 1] = paths[level];
        if (level > 0)
            paths[level + 1] += kPathSeparator;
        paths[level + 1] += PathComponent(node.title());
    });
    return out;
}

} // namespace kalepo::vcard
