// The outline file's text: one line per node, its level in leading TABs.

#include "codepage.h"
#include "directory_error.h"
#include "directory_file.h"

#include <vector>

namespace kalepo {

namespace {

// Cuts the text into lines at CR LF, CR alone and LF alone (LF CR is two line ends). A line end
// at the very end adds no empty line.
template <typename OnLine> void ForEachLine(std::string_view text, OnLine onLine) {
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            onLine(text.substr(start, i - start));
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size())
        onLine(text.substr(start));
}

} // namespace

DirectoryTree ParseOutline(std::string_view text) {
    const auto zero = text.find('\0');
    if (zero != std::string_view::npos)
        text = text.substr(0, zero);

    DirectoryTree tree;
    // The previous node and its ancestors: path[k] is the node at level k on the way to it.
    std::vector<DirectoryNode*> path;
    ForEachLine(text, [&](std::string_view line) {
        std::size_t k = 0;
        while (k < line.size() && (line[k] == ' ' || line[k] == '\t'))
            ++k;
        const std::string_view title = line.substr(k);
        if (path.empty()) {
            path.push_back(tree.AddChildEntry(nullptr, title, nullptr));
            return;
        }
        const std::size_t previousLevel = path.size() - 1;
        if (k > previousLevel + 1) {
            throw DirectoryError(BadLevelText(static_cast<long>(k), Cp1252ToUtf8(title)));
        }
        DirectoryNode* parent = k == 0 ? nullptr : path[k - 1];
        path.resize(k);
        path.push_back(tree.AddChildEntry(parent, title, nullptr));
    });
    return tree;
}

std::string EncodeOutline(const DirectoryTree& tree) {
    std::string text;
    if (tree.EntryCount() == 0)
        return text;
    text.reserve(tree.EntryCount() * 24);
    ForEachWithLevel(tree, [&text](const DirectoryNode& node, std::size_t level) {
        text.append(level, '\t');
        text += node.title();
        text += "\r\n";
    });
    return text;
}

} // namespace kalepo
