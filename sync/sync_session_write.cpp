// Writing to the server: the keys of the siblings, the state saved before the first change,
// each card made, changed or deleted, and the state learning of each.

#include "sync/sync_session.h"

#include "sync/entry_content.h"

#include <algorithm>

namespace kalepo::sync::session {

void Session::AssignKeys() {
    // The children of each parent, in order, with what each card says of its place.
    std::vector<const DirectoryNode*> parents{nullptr};
    for (std::size_t i = 0; i < tree_.EntryCount(); ++i) {
        const DirectoryNode* node = tree_.NodeAtIndex(static_cast<long long>(i));
        if (node->childCount() > 0)
            parents.push_back(node);
    }
    for (const DirectoryNode* parent : parents) {
        const std::size_t count = tree_.childCountOf(parent);
        const std::string parentUid = parent ? items_[byNode_.at(parent)].uid : std::string();
        const std::vector<std::string> ancestors = TitlePath(parent);
        std::vector<SiblingKey> children(count);
        for (std::size_t c = 0; c < count; ++c) {
            const DirectoryNode* node = tree_.childOf(parent, c);
            const Item& item = items_[byNode_.at(node)];
            if (!item.hasCard()) {
                children[c] = {kNoOrder, true};
                continue;
            }
            const bool moved = item.recordedParent != parentUid;
            const bool written =
                ContentOf(*node) != item.recordedContent || item.recordedAncestors != ancestors;
            children[c] = {item.recordedKey, moved || (item.recordedKey == kNoOrder && written)};
        }
        const std::vector<std::size_t> keys = sync::AssignKeys(children);
        for (std::size_t c = 0; c < count; ++c)
            items_[byNode_.at(tree_.childOf(parent, c))].newKey = keys[c];
    }
}

bool Session::NeedsWrite(const Item& item) const {
    if (!item.node)
        return false;
    if (!item.hasCard())
        return true;
    return ContentOf(*item.node) != item.recordedContent ||
           ParentUid(item.node) != item.recordedParent || item.newKey != item.recordedKey ||
           WithoutLast(TitlePath(item.node)) != item.recordedAncestors;
}

SyncedEntry Session::AsRecorded(const Item& item) const {
    SyncedEntry entry;
    entry.uid = item.uid;
    entry.href = item.href;
    entry.etag = item.etag;
    entry.place = {item.recordedParent, item.recordedKey};
    entry.titlePath = WithTitle(item.recordedAncestors, item.recordedContent.title);
    entry.content = item.recordedContent;
    return entry;
}

SyncedEntry Session::AsInTree(const Item& item, const std::string& etag) const {
    SyncedEntry entry;
    entry.uid = item.uid;
    entry.href = item.href;
    entry.etag = etag;
    entry.place = {ParentUid(item.node), item.newKey};
    entry.titlePath = TitlePath(item.node);
    entry.content = ContentOf(*item.node);
    return entry;
}

void Session::Put(const SyncedEntry& entry) {
    const StateChange change{StateChange::Kind::Put, entry};
    saver_.Record(change);
    if (const auto there = savedAt_.find(entry.uid); there != savedAt_.end()) {
        saved_.entries[there->second] = entry;
        savedRemoved_[there->second] = false;
    } else {
        savedAt_.emplace(entry.uid, saved_.entries.size());
        saved_.entries.push_back(entry);
        savedRemoved_.push_back(false);
    }
}

void Session::Removed(const std::string& uid) {
    StateChange change;
    change.kind = StateChange::Kind::Remove;
    change.entry.uid = uid;
    saver_.Record(change);
    if (const auto there = savedAt_.find(uid); there != savedAt_.end())
        savedRemoved_[there->second] = true;
}

void Session::Create(std::size_t at) {
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        Item& item = items_[at];
        const CardPlace place{ParentUid(item.node), item.newKey, true,
                              WithoutLast(TitlePath(item.node))};
        const std::string text = WriteCard(item.uid, ContentOf(*item.node), place, nullptr);
        const WriteResult result = server_.create(item.href, text);
        if (result.status == WriteResult::Status::Done) {
            ++outcome_.cards.added;
            Put(AsInTree(item, result.etag.empty() ? std::string(kEtagNotSent) : result.etag));
            return;
        }
        // Something is there already: this very card, made by a run that stopped before it
        // could say so, is written over as a change; anything else keeps its place and this
        // card takes another name.
        std::optional<RemoteCard> there = server_.fetch(item.href);
        if (!there)
            continue;
        std::optional<CardReading> reading;
        try {
            reading = ReadCard(there->text);
        } catch (const SyncError&) {
        }
        if (reading && reading->uid == item.uid) {
            item.etag = there->etag;
            item.cardText = there->text;
            item.reading = std::move(reading);
            item.remote = Remote::Changed;
            item.remakeCard = false;
            // As meant when the card was made: what the server holds since then is its change.
            item.recordedContent = item.base ? item.base->content : ContentOf(*item.node);
            item.recordedParent = item.base ? item.base->place.parentUid : std::string();
            item.recordedKey = item.base ? item.base->place.order : kNoOrder;
            item.recordedAncestors =
                item.base ? WithoutLast(item.base->titlePath) : std::vector<std::string>{};
            Update(at);
            return;
        }
        const std::string oldHref = item.href;
        item.href =
            HrefFor(server_.addressBookPath(), item.uid + "-" + std::to_string(attempt + 2));
        byHref_.erase(oldHref);
        byHref_.emplace(item.href, at);
        // The state names the card under its new name before it is made.
        Put(AsInTree(item, std::string()));
    }
    throw SyncError("La fiche " + items_[at].href + " ne peut pas être créée sur le serveur");
}

void Session::Update(std::size_t at) {
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        Item& item = items_[at];
        if (!item.cardText || item.etag == kEtagNotSent) {
            std::optional<RemoteCard> now = server_.fetch(item.href);
            if (!now) {
                // Deleted on the server meanwhile, changed here: the card comes back.
                item.remakeCard = true;
                outcome_.restored.push_back(TitlePath(item.node));
                Create(at);
                return;
            }
            CardReading reading;
            try {
                reading = ReadCard(now->text);
            } catch (const SyncError& error) {
                outcome_.unreadable.push_back({item.href, error.what()});
                return;
            }
            if (now->etag != item.etag && reading.content != item.recordedContent) {
                // Changed on the server since it was listed: merged as any change of both sides.
                MergeIntoTree(at, &item.recordedContent, reading.content);
                Report(items_[at], reading);
            }
            Item& same = items_[at];
            same.recordedContent = reading.content;
            same.etag = now->etag;
            same.cardText = now->text;
            same.reading = std::move(reading);
        }
        Item& ready = items_[at];
        const CardPlace place{ParentUid(ready.node), ready.newKey, true,
                              WithoutLast(TitlePath(ready.node))};
        const EntryContent content = ContentOf(*ready.node);
        const std::string text = WriteCard(ready.uid, content, place, &*ready.cardText);
        const WriteResult result = server_.update(ready.href, ready.etag, text);
        if (result.status == WriteResult::Status::Done) {
            ++outcome_.cards.changed;
            // What the server holds now, as Kalepo reads it: a field cleared may show the
            // card's next value of that kind, which the entry takes.
            const CardReading written = ReadCard(text);
            if (written.content != content) {
                SetContent(tree_, ready.node, written.content);
                treeChanged_ = true;
            }
            Put(AsInTree(ready, result.etag.empty() ? std::string(kEtagNotSent) : result.etag));
            return;
        }
        ready.cardText.reset();
    }
    throw SyncError("La fiche " + items_[at].href +
                    " change sans cesse sur le serveur : elle sera reprise à la prochaine "
                    "synchronisation");
}

void Session::Delete(std::size_t at) {
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        Item& item = items_[at];
        if (!item.deleteCard)
            return; // an entry below it came back, and it with it
        if (item.etag != kEtagNotSent) {
            const WriteResult result = server_.remove(item.href, item.etag);
            if (result.status == WriteResult::Status::Done) {
                ++outcome_.cards.deleted;
                Removed(item.uid);
                return;
            }
        }
        std::optional<RemoteCard> now = server_.fetch(item.href);
        if (!now) {
            Removed(item.uid);
            return;
        }
        CardReading reading;
        try {
            reading = ReadCard(now->text);
        } catch (const SyncError& error) {
            outcome_.unreadable.push_back({item.href, error.what()});
            return;
        }
        item.etag = now->etag;
        if (reading.content == item.base->content)
            continue; // only written again by the server
        // Changed on the server meanwhile: the change wins, the entry comes back (and the
        // entries above it, whose cards are deleted after it).
        item.deleteCard = false;
        item.restore = true;
        item.cardText = now->text;
        item.reading = std::move(reading);
        for (std::size_t up = at, depth = 0; depth < kParentChainBound; ++depth) {
            const std::size_t parent = ItemOf(items_[up].base->place.parentUid);
            if (parent == kNoMatch || !items_[parent].deleteCard)
                break;
            items_[parent].deleteCard = false;
            items_[parent].restore = true;
            up = parent;
        }
        EnsureNode(at);
        restoredLate_ = true;
        Item& back = items_[at];
        Put(AsRecorded(back));
        return;
    }
    throw SyncError("La fiche " + items_[at].href +
                    " change sans cesse sur le serveur : elle sera reprise à la prochaine "
                    "synchronisation");
}

void Session::WriteAll() {
    // Cards made parents first, in the tree's order; then changed ones; then deleted ones,
    // deepest first, so that the server never holds a card whose parent is gone.
    std::vector<std::size_t> creates, updates, deletes;
    for (std::size_t i = 0; i < tree_.EntryCount(); ++i) {
        const std::size_t at = byNode_.at(tree_.NodeAtIndex(static_cast<long long>(i)));
        if (!NeedsWrite(items_[at]))
            continue;
        (items_[at].hasCard() ? updates : creates).push_back(at);
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].deleteCard)
            deletes.push_back(i);
    }
    std::stable_sort(deletes.begin(), deletes.end(), [&](std::size_t a, std::size_t b) {
        return items_[a].base->titlePath.size() > items_[b].base->titlePath.size();
    });
    for (const std::size_t at : creates)
        Create(at);
    const std::size_t before = items_.size();
    for (const std::size_t at : updates)
        Update(at);
    for (const std::size_t at : deletes)
        Delete(at);
    // Server copies of entries that the server changed during the run.
    for (std::size_t at = before; at < items_.size(); ++at) {
        if (items_[at].node && !items_[at].hasCard())
            Create(at);
    }
}

SyncOutcome Session::Run() {
    ReadServer();
    MatchEntries();
    Decide();
    if (GuardStops()) {
        outcome_.stopped = true;
        return outcome_;
    }
    outcome_.entriesToDelete = 0;
    outcome_.cardsToDelete = 0;
    ApplyToTree();
    AssignKeys();

    // The state before the first change on the server: every card as it is now, every card
    // about to be made with an empty ETag, every card about to go as it was.
    saved_ = SyncState{};
    saved_.account = state_.account;
    saved_.syncToken = changes_.newToken;
    bool writes = false;
    for (std::size_t i = 0; i < tree_.EntryCount(); ++i) {
        const Item& item = items_[byNode_.at(tree_.NodeAtIndex(static_cast<long long>(i)))];
        writes = writes || NeedsWrite(item);
        saved_.entries.push_back(item.hasCard() ? AsRecorded(item) : AsInTree(item, ""));
    }
    for (const Item& item : items_) {
        if (item.deleteCard) {
            writes = true;
            SyncedEntry entry = *item.base;
            entry.etag = item.etag;
            saved_.entries.push_back(std::move(entry));
        }
    }
    for (std::size_t i = 0; i < saved_.entries.size(); ++i)
        savedAt_.emplace(saved_.entries[i].uid, i);
    savedRemoved_.assign(saved_.entries.size(), false);

    if (writes || treeChanged_)
        saver_.SavePair(tree_);
    const bool stateChanged =
        saved_.syncToken != state_.syncToken || saved_.entries.size() != state_.entries.size() ||
        !std::equal(saved_.entries.begin(), saved_.entries.end(), state_.entries.begin(),
                    [](const SyncedEntry& a, const SyncedEntry& b) {
                        return a.uid == b.uid && a.href == b.href && a.etag == b.etag &&
                               a.place == b.place && a.titlePath == b.titlePath &&
                               a.content == b.content;
                    });
    if (writes || treeChanged_ || stateChanged)
        saver_.SaveState(saved_);
    if (writes) {
        treeChanged_ = false;
        WriteAll();
        if (restoredLate_)
            PutArrivalsInOrder();
        // Compacted: the entries removed from the state go.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < saved_.entries.size(); ++i) {
            if (savedRemoved_[i])
                continue;
            if (kept != i)
                saved_.entries[kept] = std::move(saved_.entries[i]);
            ++kept;
        }
        saved_.entries.resize(kept);
        if (treeChanged_)
            saver_.SavePair(tree_);
        saver_.SaveState(saved_);
    }
    state_ = std::move(saved_);
    return outcome_;
}

} // namespace kalepo::sync::session
