// Deciding, before anything changes: what comes back, what goes, and whether the deletion
// guard stops the run.

#include "sync/sync_session.h"

#include "directory/directory_tree.h"

namespace kalepo::sync::session {

void Session::Decide() {
    // Cards that name a parent: a parent deleted in the tree comes back for them.
    std::vector<std::size_t> needParents;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        if (item.base && !item.node) {
            if (item.remote == Remote::Unchanged)
                item.deleteCard = true;
            else if (item.remote == Remote::Changed) {
                item.restore = true; // deleted in the tree, changed on the server: it comes back
                needParents.push_back(i);
            }
        } else if (item.base && item.node && item.remote == Remote::Gone) {
            const bool changed = item.localAtStart != item.base->content ||
                                 ParentUid(item.node) != item.base->place.parentUid;
            if (changed)
                item.remakeCard = true;
            else
                item.deleteNode = true;
        } else if (!item.base && !item.node && item.reading) {
            needParents.push_back(i); // a new card: a new entry
        } else if (item.base && item.node && item.remote == Remote::Changed &&
                   MovedOnServer(item) && ParentUid(item.node) == item.base->place.parentUid) {
            needParents.push_back(i); // moved on the server only: it follows
        }
    }
    // The parents that must be in the tree, up their chains.
    std::unordered_set<std::size_t> targeted;
    for (const std::size_t i : needParents) {
        std::size_t at = i;
        for (std::size_t depth = 0; depth < kParentChainBound; ++depth) {
            const Item& item = items_[at];
            const std::string parentUid =
                item.reading && (item.reading->place.kalepoPlace() || !item.base)
                    ? item.reading->place.parentUid
                : item.base ? item.base->place.parentUid
                            : std::string();
            const std::size_t parent = parentUid.empty() ? kNoMatch : ItemOf(parentUid);
            if (parent == kNoMatch || parent == at)
                break;
            Item& up = items_[parent];
            if (up.node) {
                targeted.insert(parent);
                break;
            }
            if (up.deleteCard) {
                up.deleteCard = false;
                up.restore = true;
            }
            if (!up.restore && !(up.reading && !up.base))
                break;
            at = parent;
        }
    }
    // An entry whose card was deleted goes only with all below it, and only when no card puts
    // an entry below it: otherwise it stays, and its card comes back.
    for (std::size_t i = tree_.EntryCount(); i-- > 0;) {
        const DirectoryNode* node = tree_.NodeAtIndex(static_cast<long long>(i));
        Item& item = items_[byNode_.at(node)];
        if (!item.deleteNode)
            continue;
        bool keep = targeted.contains(byNode_.at(node));
        for (std::size_t c = 0; c < node->childCount() && !keep; ++c)
            keep = !items_[byNode_.at(node->child(c))].deleteNode;
        if (keep) {
            item.deleteNode = false;
            item.remakeCard = true;
        }
    }
    for (Item& item : items_) {
        outcome_.entriesToDelete += item.deleteNode ? 1 : 0;
        outcome_.cardsToDelete += item.deleteCard ? 1 : 0;
    }
}

bool Session::GuardStops() {
    if (options_.allowDeletions)
        return false;
    std::size_t cards = 0;
    for (const Item& item : items_)
        cards += item.remote == Remote::Unchanged || item.remote == Remote::Changed ? 1 : 0;
    const std::size_t limit = options_.deletionLimit;
    return outcome_.entriesToDelete > limit || outcome_.cardsToDelete > limit ||
           (outcome_.entriesToDelete > 0 && outcome_.entriesToDelete == tree_.EntryCount()) ||
           (outcome_.cardsToDelete > 0 && outcome_.cardsToDelete == cards);
}

} // namespace kalepo::sync::session
