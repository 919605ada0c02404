#pragma once
// One sync run, over the items of the run: each an entry of the state, a card the state does
// not know, or an entry of the tree the state does not know. In turn it reads both sides
// (sync_session_read.cpp), decides what goes where before anything changes
// (sync_session_decide.cpp), changes the tree (sync_session_tree.cpp) and writes to the server
// (sync_session_write.cpp). Only the run's own files include this.

#include "sync/card_content.h"
#include "sync/state_saver.h"
#include "sync/sync_keys.h"
#include "sync/sync_matching.h"
#include "sync/sync_run.h"
#include "sync/sync_state.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kalepo::sync::session {

// How many times a card that keeps changing under a write is read and merged again.
constexpr int kWriteAttempts = 4;
// How deep a chain of parents named by UIDs is followed: no deeper than an import goes.
constexpr std::size_t kParentChainBound = vcard::kDepthBound;

// What the server holds of an entry, as this run knows it.
enum class Remote {
    None,      // no card: a new entry, or one whose card was about to be made and is not there
    Unchanged, // the card is as last synced
    Changed,   // the card changed since: its text is known
    Gone,      // the card was deleted on the server
};

struct Item {
    std::string uid;
    std::string href;
    std::string etag;
    std::optional<SyncedEntry> base; // as last synced; for a card about to be made, as meant
    bool pending = false;            // its card was about to be made at the last run
    Remote remote = Remote::None;
    std::optional<std::string> cardText; // the server's text, when it came with the listing
    std::optional<CardReading> reading;
    DirectoryNode* node = nullptr;
    EntryContent localAtStart;

    // What the card holds, as far as this run knows (for an item with a card).
    EntryContent recordedContent;
    std::string recordedParent;
    std::size_t recordedKey = kNoOrder;
    std::vector<std::string> recordedAncestors;

    // What the run does with it.
    bool restore = false;    // comes back into the tree: deleted in it, changed on the server
    bool arrived = false;    // put in its place by the server's side in this run
    bool placing = false;    // its place is being found (a loop of parents stops there)
    bool deleteCard = false; // deleted in the tree: its card goes
    bool deleteNode = false; // its card was deleted: the entry goes
    bool remakeCard = false; // its card was deleted but the entry changed: the card comes back
    bool counted = false;    // counted among the entries changed
    std::size_t newKey = kNoOrder;

    bool hasCard() const {
        return !remakeCard && (remote == Remote::Unchanged || remote == Remote::Changed);
    }
};

inline std::string HrefFor(const std::string& bookPath, const std::string& name) {
    std::string href = bookPath;
    if (href.empty() || href.back() != '/')
        href += '/';
    return href + name + ".vcf";
}

inline std::vector<std::string> WithTitle(std::vector<std::string> ancestors,
                                          const std::string& title) {
    ancestors.push_back(title);
    return ancestors;
}

inline std::vector<std::string> WithoutLast(std::vector<std::string> path) {
    if (!path.empty())
        path.pop_back();
    return path;
}

// Whether the card of an entry both sides have says it stands elsewhere than last synced.
inline bool MovedOnServer(const Item& item) {
    const CardPlace& place = item.reading->place;
    const SyncedEntry& base = *item.base;
    if (place.kalepoPlace())
        return place.parentUid != base.place.parentUid || place.order != base.place.order;
    return place.hasCategories && place.ancestors != WithoutLast(base.titlePath);
}

// A server that is only read: what would be written is kept in memory and read back from there.
class Session {
public:
    Session(DirectoryTree& tree, SyncState& state, CardServer& server, const SyncOptions& options,
            StateSaver& saver)
        : tree_(tree), state_(state), server_(server), options_(options), saver_(saver) {}

    SyncOutcome Run();

private:
    // Reading both sides.
    void ReadServer();
    void TakeCard(const RemoteCard& card);
    void MatchEntries();
    std::vector<std::string> CardTitlePath(std::size_t item, std::size_t depth);

    // Deciding.
    void Decide();
    bool GuardStops();

    // Changing the tree.
    void ApplyToTree();
    DirectoryNode* EnsureNode(std::size_t item, std::size_t depth = 0);
    DirectoryNode* ParentFor(std::size_t item, std::size_t depth);
    DirectoryNode* PathEntry(const std::vector<std::string>& titles);
    DirectoryNode* AddNode(DirectoryNode* parent, const EntryContent& content);
    std::size_t NewLocalItem(DirectoryNode* node);
    void MoveOnServersWord(std::size_t item);
    void MergeIntoTree(std::size_t item, const EntryContent* base, const EntryContent& remote);
    void DeleteEntries();
    void PutArrivalsInOrder();
    void PutServerCopiesInPlace();

    // Writing to the server.
    void AssignKeys();
    bool NeedsWrite(const Item& item) const;
    SyncedEntry AsRecorded(const Item& item) const;
    SyncedEntry AsInTree(const Item& item, const std::string& etag) const;
    void WriteAll();
    void Create(std::size_t item);
    void Update(std::size_t item);
    void Delete(std::size_t item);
    void Put(const SyncedEntry& entry);
    void Removed(const std::string& uid);

    // Helpers.
    std::string MintUid();
    std::string ParentUid(const DirectoryNode* node) const;
    std::size_t ItemOf(const std::string& uid) const;
    void CountChanged(Item& item);
    void Report(const Item& item, const CardReading& reading);

    DirectoryTree& tree_;
    SyncState& state_;
    CardServer& server_;
    const SyncOptions& options_;
    StateSaver& saver_;
    SyncOutcome outcome_;

    RemoteChanges changes_;
    std::vector<Item> items_;
    std::unordered_map<std::string, std::size_t> byUid_;
    std::unordered_map<std::string, std::size_t> byHref_;
    std::unordered_map<const DirectoryNode*, std::size_t> byNode_;
    std::unordered_set<std::string> uidsUsed_;
    // The children of a parent by title (the last of each title), made when first asked.
    std::unordered_map<const DirectoryNode*, std::unordered_map<std::string, DirectoryNode*>>
        titled_;
    // Server copies of conflicting entries, each with the entry it goes after.
    std::vector<std::pair<DirectoryNode*, DirectoryNode*>> serverCopies_;
    bool treeChanged_ = false;
    bool restoredLate_ = false; // entries came back while cards were being deleted
    // The state as saved, with each change since, and where each UID's entry is in it.
    SyncState saved_;
    std::unordered_map<std::string, std::size_t> savedAt_;
    std::vector<bool> savedRemoved_;
};

} // namespace kalepo::sync::session
