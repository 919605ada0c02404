/*
 * Gives the sync tests their fixtures: trees built from outline text, lookup and edit of an entry
 * by title path, and text dumps of a tree and of a fake card server. ServerDump and Projection
 * print each item as "ancestors/title|fields" and sort the lines, so a tree and a server can be
 * compared as strings whatever their order. PhoneCard, Unfolded and ReplaceLine build and edit
 * card text as a phone would send it. MemorySaver stands in for the saver of a run, logging each
 * call and keeping the state with recorded changes applied, and Sync runs a sync with the fixed
 * time kNow.
 */
#include "tests/sync/sync_test_support.h"

#include "directory/codepage.h"
#include "sync/card_content.h"
#include "sync/entry_content.h"
#include "tests/directory/tree_builder.h"

#include <algorithm>

namespace kalepo::sync::testing {

DirectoryTree Tree(std::string_view outline) {
    return kalepo::testing::MakeTree(outline);
}

// Walks down from the top level (the null node) one slash-separated title at a time, taking the
// first child with that title. For "Amis/Jean" it finds the first top-level "Amis", then that
// entry's first child "Jean". An empty path gives null.
DirectoryNode* Find(const DirectoryTree& tree, std::string_view path) {
    DirectoryNode* node = nullptr;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view title = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        DirectoryNode* found = nullptr;
        // The loop stops at the first match, so among siblings with the same title only the
        // earliest one is reachable.
        for (std::size_t c = 0; c < tree.childCountOf(node) && !found; ++c) {
            if (tree.childOf(node, c)->title() == title)
                found = tree.childOf(node, c);
        }
        if (!found)
            return nullptr;
        node = found;
    }
    return node;
}

// The path must name an existing entry, because the node Find returns is dereferenced without a
// check. The whole content is read, one field is changed and the content is written back through
// SetContent.
void SetField(DirectoryTree& tree, std::string_view path, std::size_t field,
              std::string_view text) {
    DirectoryNode* node = Find(tree, path);
    EntryContent content = ContentOf(*node);
    content.fields[field] = text;
    SetContent(tree, node, content);
}

namespace {

// Puts "|" before every field, then trims trailing "|" so that only trailing empty fields vanish.
// Fields {"01", "", "x", "", …} give "|01||x", and an entry with no fields gives "".
std::string Fields(const EntryContent& content) {
    std::string out;
    for (const std::string& field : content.fields) {
        out += '|';
        out += field;
    }
    while (!out.empty() && out.back() == '|')
        out.pop_back();
    return out;
}

} // namespace

// Lines follow the tree's own traversal order and are not sorted, so the dump shows sibling order
// as well as content.
std::string Dump(const DirectoryTree& tree) {
    std::string out;
    ForEachWithLevel(tree, [&](const DirectoryNode& node, std::size_t level) {
        out += std::string(level, '.') + node.title() + Fields(ContentOf(node)) + "\n";
    });
    return out;
}

// Each card's ancestor titles are joined with "/" before its title, and the lines are sorted so
// the order of the server's hrefs has no effect on the result.
std::string ServerDump(const FakeCardServer& server) {
    std::vector<std::string> lines;
    for (const std::string& href : server.Hrefs()) {
        const CardReading card = ReadCard(*server.Text(href));
        std::string line;
        for (const std::string& title : card.place.ancestors)
            line += title + "/";
        lines.push_back(line + card.content.title + Fields(card.content));
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// The path stack is cut back to the node's level, which drops the titles of a deeper previous
// branch, and the node's title is pushed after its line so its children see it as their last
// ancestor.
std::string Projection(const DirectoryTree& tree) {
    std::vector<std::string> lines;
    std::vector<std::string> path;
    ForEachWithLevel(tree, [&](const DirectoryNode& node, std::size_t level) {
        path.resize(level);
        std::string line;
        for (const std::string& title : path)
            line += title + "/";
        lines.push_back(line + node.title() + Fields(ContentOf(node)));
        path.push_back(node.title());
    });
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// Goes by the order of Hrefs and parses each card until the first title that matches. An empty
// string means no card has that title.
std::string HrefOf(const FakeCardServer& server, std::string_view title) {
    for (const std::string& href : server.Hrefs()) {
        if (ReadCard(*server.Text(href)).content.title == title)
            return href;
    }
    return {};
}

std::string PhoneCard(std::string_view uid, std::string_view name,
                      const std::vector<std::string>& lines) {
    // Every line ends in CR LF, and the caller's lines go in unchanged between FN and END, so they
    // can carry parameters, groups or folds as given.
    std::string text =
        "BEGIN:VCARD\r\nVERSION:4.0\r\nPRODID:-//Phone//EN\r\nUID:" + std::string(uid) +
        "\r\nFN:" + std::string(name) + "\r\n";
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text + "END:VCARD\r\n";
}

// Splits on LF and strips a trailing CR. A line starting with a space or tab is joined to the one
// before it without that first character, so "NOTE:ab\r\n c" gives "NOTE:abc". Empty lines are
// dropped, and a continuation with nothing before it is kept as a line of its own.
std::vector<std::string> Unfolded(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        start = end + 1;
        if (!line.empty() && (line.front() == ' ' || line.front() == '\t') && !lines.empty())
            lines.back() += line.substr(1);
        else if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

std::string ReplaceLine(const std::string& text, std::string_view start, std::string_view line) {
    std::string out;
    bool done = false;
    for (const std::string& there : Unfolded(text)) {
        // Tests that the line starts with `start`, and only the first such line is handled. An
        // empty replacement deletes it, and the result is written back unfolded with CR LF.
        if (!done && there.rfind(start, 0) == 0) {
            done = true;
            if (!line.empty())
                out += std::string(line) + "\r\n";
        } else {
            out += there + "\r\n";
        }
    }
    return out;
}

void MemorySaver::SavePair(const DirectoryTree& tree) {
    calls.push_back("pair");
    pair = Dump(tree);
}

void MemorySaver::SaveState(const SyncState& saved) {
    calls.push_back("state");
    state = saved;
}

void MemorySaver::Record(const StateChange& change) {
    calls.push_back("record");
    // Applies the change at once, so `state` always matches what reading a saved state with its
    // journal would give.
    ApplyStateChange(state, change);
}

SyncOutcome Sync(Side& side, CardServer& server, SyncOptions options) {
    // The caller's time is overwritten with kNow, so conflict times in the results never depend on
    // the clock.
    options.now = kNow;
    return RunSync(side.tree, side.state, server, options, side.saver);
}

} // namespace kalepo::sync::testing
