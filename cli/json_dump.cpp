/*
 * Writes a directory as indented JSON. Each node is opened by OpenNode, its children are placed
 * between the "[" that OpenNode leaves open and the "]" that CloseNode writes, and
 * WriteDirectoryJson walks the nodes in order with a stack that decides the separators and the
 * closings. JsonString escapes each text after its conversion from the code page.
 */
#include "json_dump.h"

#include "cli/output_pieces.h"
#include "directory/codepage.h"

#include <cstdio>

namespace kalepo {

std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        // DEL and the C1 controls (U+0080 to U+009F: the code page's undefined bytes) are escaped
        // too: the JSON may well be read on a terminal, which takes them as commands.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0x7F || (byte == 0xC2 && i + 1 < utf8.size() &&
                             (static_cast<unsigned char>(utf8[i + 1]) & 0xE0) == 0x80)) {
            // The `++i` consumes the second byte so it is not copied again. An escape is six
            // characters plus its terminator, which fits in eight.
            const unsigned code = byte == 0x7F ? 0x7F : static_cast<unsigned char>(utf8[++i]);
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
            out += escaped;
            continue;
        }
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

using JsonOut = OutputPieces;

// Each field ends in ",\n" because "children" always follows as the last key.
void AppendField(JsonOut& out, const std::string& indent, const char* key, std::string_view bytes) {
    out += indent;
    out += '"';
    out += key;
    out += "\": ";
    out += JsonString(Cp1252ToUtf8(bytes));
    out += ",\n";
}

void OpenNode(JsonOut& out, const DirectoryNode& node, int depth) {
    // The indent is depth × 4 + 2: top-level objects get 2 spaces and their keys 4, while a
    // depth-1 object gets 6 spaces.
    const std::string indent(static_cast<std::size_t>(depth) * 4 + 2, ' ');
    const std::string inner = indent + "  ";
    out += indent;
    out += "{\n";
    AppendField(out, inner, "title", node.title());
    const EntryRecord r = node.record();
    AppendField(out, inner, "TelPrive", r.TelPrive.text());
    AppendField(out, inner, "TelPro", r.TelPro.text());
    AppendField(out, inner, "TelFax", r.TelFax.text());
    AppendField(out, inner, "TelMobile", r.TelMobile.text());
    AppendField(out, inner, "Mail", r.Mail.text());
    AppendField(out, inner, "Web", r.Web.text());
    AppendField(out, inner, "Adresse", r.Adresse.text());
    AppendField(out, inner, "Notes", r.Notes.text());
    out += inner;
    out += "\"children\": [";
}

void CloseNode(JsonOut& out, int depth, bool hadChildren) {
    const std::string indent(static_cast<std::size_t>(depth) * 4 + 2, ' ');
    // A node without children closes on the same line as "children": [] and a node with children
    // puts "]" on its own line at its key indent. The object's "}" is left without a line end so
    // the next sibling's comma can follow it.
    if (hadChildren) {
        out += "\n";
        out += indent;
        out += "  ";
    }
    out += "]\n";
    out += indent;
    out += "}";
}

} // namespace

std::string DirectoryToJson(const DirectoryTree& tree) {
    std::string json;
    // Unlike WriteDirectoryJson, the whole text is held in the returned string.
    WriteDirectoryJson(tree, [&json](std::string_view piece) { json += piece; });
    return json;
}

void WriteDirectoryJson(const DirectoryTree& tree,
                        const std::function<void(std::string_view)>& write) {
    JsonOut out(write);
    out += "[";
    if (tree.EntryCount() == 0) {
        out += "]\n";
        out.flush();
        return;
    }
    out += "\n";
    // Walked in absolute order without recursion: the open objects are the ancestors of the
    // current node, and each keeps whether it already has a child written.
    std::vector<bool> hasChildren;
    for (const DirectoryNode* node = tree.topLevel(0); node;
         node = DirectoryTree::NextInOrder(node)) {
        const int depth = node->level();
        // Every open object as deep as the current node or deeper is closed first. For A (with
        // child B) followed by C at the top, reaching C closes B and then A, with A's flag true so
        // its "]" goes on its own line.
        while (static_cast<int>(hasChildren.size()) > depth) {
            const bool had = hasChildren.back();
            hasChildren.pop_back();
            CloseNode(out, static_cast<int>(hasChildren.size()), had);
        }
        // Inside an open parent, the first child follows "[" with a newline only and each later
        // child with a comma. The flag is then set so the parent's "]" is placed on its own line.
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
    out += "\n]\n";
    out.flush();
}

} // namespace kalepo
