// Reading both sides: the server's changes since the last sync, and which entry of the tree is
// which entry of the state or which new card.

#include "sync/sync_session.h"

#include "sync/entry_content.h"

#include <map>
#include <utility>

namespace kalepo::sync::session {

// Draws uids from options_.newUid when one is set, else RandomUid, until one is not yet in
// uidsUsed_; the insert both tests and reserves it, so no two items of a run share a uid.
std::string Session::MintUid() {
    for (;;) {
        std::string uid = options_.newUid ? options_.newUid() : RandomUid();
        if (uidsUsed_.insert(uid).second)
            return uid;
    }
}

// Gives the item's index in items_, or kNoMatch when no item bears that uid.
std::size_t Session::ItemOf(const std::string& uid) const {
    const auto there = byUid_.find(uid);
    return there == byUid_.end() ? kNoMatch : there->second;
}

// A top-level entry gives an empty uid. The parent must already have an item in byNode_, or at
// throws.
std::string Session::ParentUid(const DirectoryNode* node) const {
    const DirectoryNode* parent = node->parent();
    return parent ? items_[byNode_.at(parent)].uid : std::string();
}

void Session::CountChanged(Item& item) {
    // Each entry counts once as changed however many steps change it; an entry that arrived is
    // counted as added when its node is made, not here.
    if (!item.counted && !item.arrived) {
        item.counted = true;
        ++outcome_.entries.changed;
    }
}

void Session::Report(const Item& item, const CardReading& reading) {
    // The path comes from the node, so a card with no entry yet reports nothing.
    if (!reading.changes.empty() && item.node)
        outcome_.adjusted.push_back({TitlePath(item.node), reading.changes});
}

void Session::ReadServer() {
    // The server is told each known href with the ETag the state holds for it, so that it can say
    // what differs.
    std::map<std::string, std::string> known;
    for (const SyncedEntry& entry : state_.entries)
        known.emplace(entry.href, entry.etag);
    changes_ = server_.changesSince(state_.syncToken, known);

    // The state's entries become the first items, in the state's order; MatchEntries relies on
    // item s being state entry s. An empty ETag marks a card named in the state before it was
    // made: it starts as None, not Unchanged.
    for (const SyncedEntry& entry : state_.entries) {
        Item item;
        item.uid = entry.uid;
        item.href = entry.href;
        item.etag = entry.etag;
        item.pending = entry.etag.empty();
        item.remote = item.pending || changes_.full ? Remote::None : Remote::Unchanged;
        item.base = entry;
        byUid_.emplace(item.uid, items_.size());
        byHref_.emplace(item.href, items_.size());
        uidsUsed_.insert(item.uid);
        items_.push_back(std::move(item));
    }
    // A full listing names the unchanged cards rather than the deleted ones. For example, with A
    // (ETag "1") and B (ETag "") in the state and unchanged = [A], A is Gone and then Unchanged,
    // while B stays None. Changed cards are settled by TakeCard below.
    if (changes_.full) {
        // A card of the state that the listing does not name is gone.
        for (Item& item : items_) {
            if (!item.pending)
                item.remote = Remote::Gone;
        }
        for (const std::string& href : changes_.unchanged) {
            if (const auto there = byHref_.find(href); there != byHref_.end())
                items_[there->second].remote = Remote::Unchanged;
        }
    } else {
        // A pending card that the server calls deleted was never made, so it is None rather than
        // Gone.
        for (const std::string& href : changes_.deleted) {
            if (const auto there = byHref_.find(href); there != byHref_.end())
                items_[there->second].remote =
                    items_[there->second].pending ? Remote::None : Remote::Gone;
        }
    }
    for (const RemoteCard& card : changes_.changed)
        TakeCard(card);
}

void Session::TakeCard(const RemoteCard& card) {
    std::optional<CardReading> reading;
    try {
        reading = ReadCard(card.text);
    } catch (const SyncError& error) {
        outcome_.unreadable.push_back({card.href, error.what()});
        // Left as the state knows it: a card of the state stays, a card about to be made is
        // there.
        if (const auto there = byHref_.find(card.href); there != byHref_.end()) {
            Item& item = items_[there->second];
            if (item.remote != Remote::Unchanged) {
                item.remote = Remote::Unchanged;
                item.etag = item.pending ? card.etag : item.etag;
            }
        }
        return;
    }
    auto known = byHref_.find(card.href);
    // Only an unknown href whose uid belongs to a state item that is Gone or None is taken as that
    // card, moved; its old href no longer maps to it.
    if (known == byHref_.end() && !reading->uid.empty()) {
        // A card of the state whose card is gone from its own href and is here now: the same
        // card, moved on the server.
        const std::size_t same = ItemOf(reading->uid);
        if (same != kNoMatch && items_[same].base &&
            (items_[same].remote == Remote::Gone || items_[same].remote == Remote::None)) {
            byHref_.erase(items_[same].href);
            items_[same].href = card.href;
            known = byHref_.emplace(card.href, same).first;
        }
    }
    if (known != byHref_.end()) {
        Item& item = items_[known->second];
        item.etag = card.etag;
        item.cardText = card.text;
        const SyncedEntry& base = *item.base;
        // A card placed by Kalepo must keep its parent uid and order. Any other card must keep its
        // categories path, and a card without categories says nothing of place, so it counts as in
        // place.
        const bool samePlace = reading->place.kalepoPlace()
                                   ? reading->place.parentUid == base.place.parentUid &&
                                         reading->place.order == base.place.order
                                   : !reading->place.hasCategories ||
                                         reading->place.ancestors == WithoutLast(base.titlePath);
        // A card the server only wrote again in its own way is no change.
        item.remote =
            reading->content == base.content && samePlace ? Remote::Unchanged : Remote::Changed;
        item.reading = std::move(reading);
        return;
    }
    // A card the state does not know. A uid that is empty or already taken is replaced by a minted
    // one, so two cards sharing a UID become two items.
    Item item;
    item.href = card.href;
    item.etag = card.etag;
    item.cardText = card.text;
    item.remote = Remote::Changed;
    item.reading = std::move(reading);
    const std::size_t at = items_.size();
    byHref_.emplace(item.href, at);
    if (!item.reading->uid.empty() && uidsUsed_.insert(item.reading->uid).second)
        item.uid = item.reading->uid;
    else
        item.uid = MintUid();
    byUid_.emplace(item.uid, at);
    items_.push_back(std::move(item));
}

// depth bounds the walk up the card parents. For example, a parent uid naming an item whose node
// has the path {"Famille"} gives {"Famille", title}. A parent that is unknown, the card itself, or
// too deep falls through to the categories, then to the fallback title.
std::vector<std::string> Session::CardTitlePath(std::size_t at, std::size_t depth) {
    const Item& item = items_[at];
    const CardReading& reading = *item.reading;
    const std::string& title = reading.content.title;
    if (reading.place.kalepoPlace()) {
        if (reading.place.parentUid.empty())
            return {title};
        const std::size_t parent = ItemOf(reading.place.parentUid);
        if (parent != kNoMatch && parent != at && depth < kParentChainBound) {
            if (items_[parent].node)
                return WithTitle(TitlePath(items_[parent].node), title);
            if (!items_[parent].base && items_[parent].reading)
                return WithTitle(CardTitlePath(parent, depth + 1), title);
        }
    }
    if (reading.place.hasCategories)
        return WithTitle(reading.place.ancestors, title);
    return WithTitle(options_.fallbackTitle.empty()
                         ? std::vector<std::string>{}
                         : std::vector<std::string>{options_.fallbackTitle},
                     title);
}

// NodeAtIndex must list each parent before its children, or indexOf.at throws while the parents'
// places are recorded.
void Session::MatchEntries() {
    // The tree's entries in order, each with its parent's place in the list.
    std::vector<DirectoryNode*> nodes;
    std::vector<LocalEntry> local;
    nodes.reserve(tree_.EntryCount());
    local.reserve(tree_.EntryCount());
    std::unordered_map<const DirectoryNode*, std::size_t> indexOf;
    for (std::size_t i = 0; i < tree_.EntryCount(); ++i) {
        DirectoryNode* node = tree_.NodeAtIndex(static_cast<long long>(i));
        indexOf.emplace(node, i);
        nodes.push_back(node);
        local.push_back({node->parent() ? indexOf.at(node->parent()) : kNoMatch, ContentOf(*node)});
    }
    // The state's entries are the first items, in the state's order.
    std::vector<const EntryContent*> remoteNow(state_.entries.size(), nullptr);
    // For each state card the server changed, its new content is passed too, so that a match can
    // be made against either version.
    for (std::size_t s = 0; s < state_.entries.size(); ++s) {
        if (items_[s].remote == Remote::Changed)
            remoteNow[s] = &items_[s].reading->content;
    }
    const std::vector<std::size_t> stateOf = MatchToState(local, state_.entries, remoteNow);
    std::vector<std::size_t> unknownLocal;
    // stateOf gives, for each tree entry, its state index or kNoMatch.
    for (std::size_t l = 0; l < local.size(); ++l) {
        if (stateOf[l] == kNoMatch) {
            unknownLocal.push_back(l);
            continue;
        }
        Item& item = items_[stateOf[l]];
        item.node = nodes[l];
        item.localAtStart = local[l].content;
        byNode_.emplace(nodes[l], stateOf[l]);
    }

    // Entries and cards the state does not know: the first sync, a state file lost, a card made
    // on both sides.
    std::vector<std::size_t> newCards;
    // Items past the state's entries are the cards TakeCard added.
    for (std::size_t i = state_.entries.size(); i < items_.size(); ++i)
        newCards.push_back(i);
    if (!unknownLocal.empty() && !newCards.empty()) {
        std::vector<UnknownEntry> localSide;
        for (const std::size_t l : unknownLocal)
            localSide.push_back({TitlePath(nodes[l]), local[l].content});
        std::vector<UnknownEntry> cardSide;
        for (const std::size_t c : newCards)
            cardSide.push_back({CardTitlePath(c, 0), items_[c].reading->content});
        // Each pair holds an index into unknownLocal and an index into newCards, not into the tree
        // or into items_.
        for (const auto& [l, c] : MatchUnknown(localSide, cardSide)) {
            Item& item = items_[newCards[c]];
            item.node = nodes[unknownLocal[l]];
            item.localAtStart = local[unknownLocal[l]].content;
            byNode_.emplace(item.node, newCards[c]);
        }
    }
    // Tree entries that match no state entry and no card get a new item, and so a new card.
    for (const std::size_t l : unknownLocal) {
        if (!byNode_.contains(nodes[l])) {
            const std::size_t at = NewLocalItem(nodes[l]);
            items_[at].localAtStart = local[l].content;
        }
    }
}

// The href is built from the minted uid. The item is registered under its uid, its href and its
// node, so that ItemOf, TakeCard's lookups and ParentUid all find it.
std::size_t Session::NewLocalItem(DirectoryNode* node) {
    Item item;
    item.uid = MintUid();
    item.href = HrefFor(server_.addressBookPath(), item.uid);
    item.node = node;
    item.localAtStart = ContentOf(*node);
    const std::size_t at = items_.size();
    byUid_.emplace(item.uid, at);
    byHref_.emplace(item.href, at);
    byNode_.emplace(node, at);
    items_.push_back(std::move(item));
    return at;
}

} // namespace kalepo::sync::session
