#include "json_dump.h"

#include "directory/codepage.h"

#include <cstdio>

namespace kalepo {

std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

namespace {

void AppendField(std::string& out, const std::string& indent, const char* key,
                 std::string_view bytes) {
    out += indent;
    out += '"';
    out += key;
    out += "\": ";
    out += JsonString(Cp1252ToUtf8(bytes));
    out += ",\n";
}

void OpenNode(std::string& out, const DirectoryNode& node, int depth) {
    const std::string indent(static_cast<std::size_t>(depth) * 4 + 2, ' ');
    const std::string inner = indent + "  ";
    out += indent + "{\n";
    AppendField(out, inner, "title", node.title());
    const EntryRecord empty{};
    const EntryRecord& r = node.record() ? *node.record() : empty;
    AppendField(out, inner, "TelPrive", r.TelPrive.text());
    AppendField(out, inner, "TelPro", r.TelPro.text());
    AppendField(out, inner, "TelFax", r.TelFax.text());
    AppendField(out, inner, "TelMobile", r.TelMobile.text());
    AppendField(out, inner, "Mail", r.Mail.text());
    AppendField(out, inner, "Web", r.Web.text());
    AppendField(out, inner, "Adresse", r.Adresse.text());
    AppendField(out, inner, "Notes", r.Notes.text());
    out += inner + "\"children\": [";
}

void CloseNode(std::string& out, int depth, bool hadChildren) {
    const std::string indent(static_cast<std::size_t>(depth) * 4 + 2, ' ');
    if (hadChildren)
        out += "\n" + indent + "  ";
    out += "]\n" + indent + "}";
}

} // namespace

std::string DirectoryToJson(const DirectoryTree& tree) {
    std::string out = "[";
    if (tree.EntryCount() == 0)
        return out + "]\n";
    out += "\n";
    // Walked in absolute order without recursion: the open objects are the ancestors of the
    // current node, and each keeps whether it already has a child written.
    std::vector<bool> hasChildren;
    for (const DirectoryNode* node = tree.topLevel(0); node;
         node = DirectoryTree::NextInOrder(node)) {
        const int depth = node->level();
        while (static_cast<int>(hasChildren.size()) > depth) {
            const bool had = hasChildren.back();
            hasChildren.pop_back();
            CloseNode(out, static_cast<int>(hasChildren.size()), had);
        }
        if (!hasChildren.empty()) {
            out += hasChildren.back() ? ",\n" : "\n";
            hasChildren.back() = true;
        } else if (node->row() > 0) {
            out += ",\n";
        }
        OpenNode(out, *node, depth);
        hasChildren.push_back(false);
    }
    while (!hasChildren.empty()) {
        const bool had = hasChildren.back();
        hasChildren.pop_back();
        CloseNode(out, static_cast<int>(hasChildren.size()), had);
    }
    return out + "\n]\n";
}

} // namespace kalepo
