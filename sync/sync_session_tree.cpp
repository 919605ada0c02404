// Changing the tree: entries that arrive or come back, moves and changes made on the server,
// merges, deletions, and the order of siblings.

#include "sync/sync_session.h"

#include "sync/entry_content.h"

#include <algorithm>
#include <memory>

namespace kalepo::sync::session {

DirectoryNode* Session::AddNode(DirectoryNode* parent, const EntryContent& content) {
    DirectoryNode* node = tree_.AddChildEntry(parent, content.title,
                                              std::make_unique<EntryRecord>(RecordOf(content)));
    if (const auto there = titled_.find(parent); there != titled_.end())
        there->second[node->title()] = node;
    treeChanged_ = true;
    ++outcome_.entries.added;
    return node;
}

DirectoryNode* Session::PathEntry(const std::vector<std::string>& titles) {
    DirectoryNode* parent = nullptr;
    for (const std::string& title : titles) {
        auto there = titled_.find(parent);
        if (there == titled_.end()) {
            there =
                titled_.emplace(parent, std::unordered_map<std::string, DirectoryNode*>{}).first;
            for (std::size_t c = 0; c < tree_.childCountOf(parent); ++c) {
                DirectoryNode* child = tree_.childOf(parent, c);
                there->second[child->title()] = child;
            }
        }
        const auto child = there->second.find(title);
        if (child != there->second.end()) {
            parent = child->second;
            continue;
        }
        EntryContent content;
        content.title = title;
        DirectoryNode* made = AddNode(parent, content);
        NewLocalItem(made);
        parent = made;
    }
    return parent;
}

// Where an entry coming from the server goes. A card Kalepo placed goes below the entry its
// X-KALEPO-PARENT names (the top level when it names none); a card made elsewhere goes where its
// CATEGORIES says, as an import puts it (else where cards with no place go); an entry back from
// its last synced version goes below its parent then. A parent that cannot be found (or only
// through a loop of parents) gives way to the path.
DirectoryNode* Session::ParentFor(std::size_t at, std::size_t depth) {
    const Item& item = items_[at];
    std::string parentUid;
    std::vector<std::string> path;
    bool byUid = true;
    if (item.reading) {
        const CardPlace& place = item.reading->place;
        byUid = place.kalepoPlace();
        parentUid = place.parentUid;
        if (place.hasCategories)
            path = place.ancestors;
        else if (!options_.fallbackTitle.empty())
            path = {options_.fallbackTitle};
    } else {
        parentUid = item.base->place.parentUid;
        path = WithoutLast(item.base->titlePath);
    }
    if (byUid) {
        if (parentUid.empty())
            return nullptr;
        const std::size_t parent = ItemOf(parentUid);
        if (parent != kNoMatch && parent != at && depth < kParentChainBound &&
            !items_[parent].placing &&
            (items_[parent].node || items_[parent].restore ||
             (!items_[parent].base && items_[parent].reading)))
            return EnsureNode(parent, depth + 1);
    }
    return PathEntry(path);
}

DirectoryNode* Session::EnsureNode(std::size_t at, std::size_t depth) {
    if (items_[at].node)
        return items_[at].node;
    items_[at].placing = true;
    DirectoryNode* parent = ParentFor(at, depth);
    Item& item = items_[at];
    item.placing = false;
    if (item.node) // placed meanwhile through a loop of parents
        return item.node;
    const bool fromCard = item.reading.has_value();
    const EntryContent& content = fromCard ? item.reading->content : item.base->content;
    item.node = AddNode(parent, content);
    byNode_.emplace(item.node, at);
    item.arrived = true;
    item.localAtStart = content;
    if (item.restore)
        outcome_.restored.push_back(TitlePath(item.node));
    if (fromCard) {
        const CardPlace& place = item.reading->place;
        item.recordedContent = content;
        item.recordedParent = place.kalepoPlace() ? place.parentUid : ParentUid(item.node);
        item.recordedKey = place.order;
        item.recordedAncestors =
            place.hasCategories ? place.ancestors : WithoutLast(TitlePath(item.node));
        Report(item, *item.reading);
    } else {
        item.recordedContent = item.base->content;
        item.recordedParent = item.base->place.parentUid;
        item.recordedKey = item.base->place.order;
        item.recordedAncestors = WithoutLast(item.base->titlePath);
    }
    return item.node;
}

void Session::MoveOnServersWord(std::size_t at) {
    Item& item = items_[at];
    const CardPlace& place = item.reading->place;
    if (!MovedOnServer(item))
        return;
    if (ParentUid(item.node) != item.base->place.parentUid) {
        outcome_.placeConflicts.push_back(TitlePath(item.node));
        return;
    }
    item.placing = true;
    DirectoryNode* parent = ParentFor(at, 0);
    item.placing = false;
    if (parent == item.node || (parent && item.node->isAncestorOf(parent)))
        return; // it cannot go below itself: it stays, and its card says where it is
    if (parent != item.node->parent()) {
        titled_.erase(item.node->parent());
        titled_.erase(parent);
        tree_.MoveNode(item.node, parent);
    }
    treeChanged_ = true;
    CountChanged(item);
    item.arrived = true;
    item.recordedParent = place.kalepoPlace() ? place.parentUid : ParentUid(item.node);
    item.recordedKey = place.order;
    item.recordedAncestors =
        place.hasCategories ? place.ancestors : WithoutLast(TitlePath(item.node));
}

void Session::MergeIntoTree(std::size_t at, const EntryContent* base, const EntryContent& remote) {
    Item& item = items_[at];
    const EntryContent local = ContentOf(*item.node);
    const MergeResult merge = MergeContent(base, local, remote);
    const bool localChanged = base ? local != *base : local != remote;
    const bool remoteChanged = base ? remote != *base : local != remote;
    if (localChanged && remoteChanged)
        ++outcome_.merged;
    if (merge.merged != local) {
        SetContent(tree_, item.node, merge.merged);
        treeChanged_ = true;
        CountChanged(item);
    }
    if (merge.conflicts.empty())
        return;
    // Kalepo's values stay; the server's version is kept beside, never dropped in silence. A run
    // that stopped after saving the pair kept it already: it is not kept twice.
    const std::string copyStart = remote.title + std::string(kServerCopyMark);
    const DirectoryNode* kept = nullptr;
    for (std::size_t c = 0; c < tree_.childCountOf(item.node->parent()) && !kept; ++c) {
        const DirectoryNode* sibling = tree_.childOf(item.node->parent(), c);
        if (sibling->title().starts_with(copyStart) && ContentOf(*sibling).fields == remote.fields)
            kept = sibling;
    }
    if (!kept) {
        EntryContent copy = remote;
        copy.title = ServerCopyTitle(remote.title, options_.now);
        DirectoryNode* made = AddNode(item.node->parent(), copy);
        NewLocalItem(made);
        serverCopies_.emplace_back(made, item.node);
        kept = made;
    }
    Conflict conflict;
    conflict.entry = TitlePath(item.node);
    for (const std::size_t field : merge.conflicts)
        conflict.fields.emplace_back(FieldLabel(field));
    conflict.serverCopyTitle = kept->title();
    outcome_.conflicts.push_back(std::move(conflict));
}

void Session::DeleteEntries() {
    // Entries may have arrived below one whose card was deleted: it stays for them, and its card
    // comes back.
    for (std::size_t i = tree_.EntryCount(); i-- > 0;) {
        const DirectoryNode* node = tree_.NodeAtIndex(static_cast<long long>(i));
        Item& item = items_[byNode_.at(node)];
        if (!item.deleteNode)
            continue;
        for (std::size_t c = 0; c < node->childCount(); ++c) {
            if (!items_[byNode_.at(node->child(c))].deleteNode) {
                item.deleteNode = false;
                item.remakeCard = true;
                break;
            }
        }
    }
    std::vector<DirectoryNode*> tops;
    for (Item& item : items_) {
        if (!item.deleteNode || !item.node)
            continue;
        const DirectoryNode* parent = item.node->parent();
        if (!parent || !items_[byNode_.at(parent)].deleteNode)
            tops.push_back(item.node);
        ++outcome_.entries.deleted;
    }
    for (Item& item : items_) {
        if (item.deleteNode && item.node) {
            byNode_.erase(item.node);
            titled_.erase(item.node);
            item.node = nullptr;
        }
    }
    for (DirectoryNode* node : tops) {
        titled_.erase(node->parent());
        tree_.DeleteEntry(node);
        treeChanged_ = true;
    }
}

void Session::PutArrivalsInOrder() {
    std::vector<const DirectoryNode*> parents;
    std::unordered_set<const DirectoryNode*> seen;
    for (const Item& item : items_) {
        if (item.arrived && item.node && seen.insert(item.node->parent()).second)
            parents.push_back(item.node->parent());
    }
    for (const DirectoryNode* parent : parents) {
        const std::size_t count = tree_.childCountOf(parent);
        std::vector<PlacedChild> children(count);
        for (std::size_t c = 0; c < count; ++c) {
            const Item& item = items_[byNode_.at(tree_.childOf(parent, c))];
            children[c] = {item.hasCard() ? item.recordedKey : kNoOrder, item.arrived};
        }
        const std::vector<std::size_t> order = OrderArrivals(children);
        bool same = true;
        for (std::size_t c = 0; c < count && same; ++c)
            same = order[c] == c;
        if (!same) {
            tree_.ReorderChildren(const_cast<DirectoryNode*>(parent), order);
            treeChanged_ = true;
        }
    }
}

void Session::PutServerCopiesInPlace() {
    for (const auto& [copy, entry] : serverCopies_) {
        if (!byNode_.contains(entry) || copy->parent() != entry->parent())
            continue;
        const DirectoryNode* parent = entry->parent();
        const std::size_t count = tree_.childCountOf(parent);
        std::vector<std::size_t> order;
        order.reserve(count);
        for (std::size_t c = 0; c < count; ++c) {
            if (c == copy->row())
                continue;
            order.push_back(c);
            if (c == entry->row())
                order.push_back(copy->row());
        }
        tree_.ReorderChildren(const_cast<DirectoryNode*>(parent), order);
    }
}

void Session::ApplyToTree() {
    // Entries coming back or arriving. EnsureNode makes each one's parent first; taken from the
    // shallowest, so that parents are mostly made before their children come to ask for them.
    std::vector<std::pair<std::size_t, std::size_t>> arriving; // depth, item
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        if (item.node || !(item.restore || (!item.base && item.reading)))
            continue;
        const std::size_t depth =
            item.reading ? item.reading->place.ancestors.size() : item.base->titlePath.size();
        arriving.emplace_back(depth, i);
    }
    std::stable_sort(arriving.begin(), arriving.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [depth, at] : arriving)
        EnsureNode(at);
    // What the server changed in entries both sides have.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        if (!item.node || item.arrived || !item.hasCard())
            continue;
        if (item.base && item.remote == Remote::Unchanged) {
            item.recordedContent = item.base->content;
            item.recordedParent = item.base->place.parentUid;
            item.recordedKey = item.base->place.order;
            item.recordedAncestors = WithoutLast(item.base->titlePath);
            // A card whose path alone changed (its folder renamed or moved on the other side)
            // says the new path already: it need not be written again from here.
            if (item.reading && item.reading->place.hasCategories)
                item.recordedAncestors = item.reading->place.ancestors;
            continue;
        }
        const CardReading& reading = *item.reading;
        item.recordedContent = reading.content;
        if (item.base) {
            item.recordedParent = item.base->place.parentUid;
            item.recordedKey = item.base->place.order;
            item.recordedAncestors = WithoutLast(item.base->titlePath);
            if (reading.place.kalepoPlace()) {
                item.recordedParent = reading.place.parentUid;
                item.recordedKey = reading.place.order;
            }
            if (reading.place.hasCategories)
                item.recordedAncestors = reading.place.ancestors;
            MoveOnServersWord(i);
            MergeIntoTree(i, &item.base->content, reading.content);
        } else {
            // A card made on its own beside an entry made on its own, found to be the same.
            item.recordedParent =
                reading.place.kalepoPlace() ? reading.place.parentUid : ParentUid(item.node);
            item.recordedKey = reading.place.order;
            item.recordedAncestors = reading.place.hasCategories
                                         ? reading.place.ancestors
                                         : WithoutLast(TitlePath(item.node));
            MergeIntoTree(i, nullptr, reading.content);
        }
        if (items_[i].counted)
            Report(items_[i], reading);
    }
    for (Item& item : items_) {
        if (item.remakeCard && item.node && item.base && item.base->etag.size() > 0)
            outcome_.restored.push_back(TitlePath(item.node));
    }
    DeleteEntries();
    PutArrivalsInOrder();
    PutServerCopiesInPlace();
}

} // namespace kalepo::sync::session
