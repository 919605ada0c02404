#pragma once
// Directories, a phone's cards and readable dumps of both sides for the sync's tests.

#include "directory/directory_tree.h"
#include "sync/state_saver.h"
#include "sync/sync_run.h"
#include "tests/sync/fake_card_server.h"

#include <string>
#include <string_view>
#include <vector>

namespace kalepo::sync::testing {

// A tree from outline text (TABs for the levels); each entry's TelPrive is its title.
DirectoryTree Tree(std::string_view outline);
// The entry at a title path ("Amis/Jean"), or null.
DirectoryNode* Find(const DirectoryTree& tree, std::string_view path);
void SetField(DirectoryTree& tree, std::string_view path, std::size_t field, std::string_view text);
// Every entry on a line: dots for its level, its title, and its non-empty fields after "|".
std::string Dump(const DirectoryTree& tree);
// Every card on a line, sorted: its CATEGORIES path, its title and its non-empty fields.
std::string ServerDump(const FakeCardServer& server);
// The tree as ServerDump shows the server: each entry's ancestors, title and fields, sorted.
std::string Projection(const DirectoryTree& tree);
// The href of the card titled so (the first one), or empty.
std::string HrefOf(const FakeCardServer& server, std::string_view title);

// A vCard 4.0 card as a phone writes it.
std::string PhoneCard(std::string_view uid, std::string_view name,
                      const std::vector<std::string>& lines);
// The card's text with the first line starting with `start` (unfolded) replaced.
std::string ReplaceLine(const std::string& text, std::string_view start, std::string_view line);
// The unfolded lines of a card's text.
std::vector<std::string> Unfolded(const std::string& text);

// Keeps what a run saves, in memory, and what it did in which order.
class MemorySaver : public StateSaver {
public:
    void SavePair(const DirectoryTree& tree) override;
    void SaveState(const SyncState& state) override;
    void Record(const StateChange& change) override;

    std::vector<std::string> calls; // "pair", "state", "record"
    std::string pair;               // the last pair saved, dumped
    SyncState state;                // the last state saved, with the changes recorded since
};

// One directory that syncs: its tree and state.
struct Side {
    DirectoryTree tree;
    SyncState state;
    MemorySaver saver;
};

inline constexpr ConflictTime kNow{2024, 5, 6, 7, 8};

SyncOutcome Sync(Side& side, CardServer& server, SyncOptions options = {});

} // namespace kalepo::sync::testing
