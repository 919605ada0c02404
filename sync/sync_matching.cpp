/*
 * Matches the entries of the tree to the entries of the sync state, and entries the state does not
 * know to cards it does not know, by texts built from parent UID, title and fields. Each pass puts
 * the still-unmatched items of both sides into hash maps by one key and pairs only the keys that
 * hold exactly one item on each side. MatchToState repeats its passes while any of them finds
 * something, because a matched parent lets its children build parent keys. Its stateOf and taken
 * vectors are shared by every pass, so no item is matched twice.
 */
#include "sync/sync_matching.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace kalepo::sync {

namespace {

// A key of several texts, each written with its length so that no two lists make one key.
class Key {
public:
    // The length before each part keeps lists apart: parts "ab","c" give "2:ab1:c" while "a","bc"
    // give "1:a2:bc".
    Key& operator<<(std::string_view part) {
        text_ += std::to_string(part.size());
        text_ += ':';
        text_ += part;
        return *this;
    }
    // Moves the text out, so each Key gives its text once and is then dropped.
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

void AddFields(Key& key, const EntryContent& content) {
    for (const std::string& field : content.fields)
        key << field;
}

// True when at least one field has text; the fields-only passes use it so that entries with
// nothing in their fields are never matched on fields alone.
bool SaysSomething(const EntryContent& content) {
    return std::any_of(content.fields.begin(), content.fields.end(),
                       [](const std::string& f) { return !f.empty(); });
}

// One side's items grouped by key, in the order they were added.
using Groups = std::unordered_map<std::string, std::vector<std::size_t>>;

// Matches the items alone of their key on both sides; `match(a, b)` is told of each. Returns how
// many.
std::size_t MatchAlone(const Groups& left, const Groups& right,
                       const std::function<void(std::size_t, std::size_t)>& match) {
    std::size_t found = 0;
    // The order of the map does not matter: each item sits under one key per pass, so no two keys
    // can claim the same item.
    for (const auto& [key, items] : left) {
        if (items.size() != 1)
            continue;
        const auto other = right.find(key);
        // A key missing on the right, or held by several items there, is ambiguous or absent and
        // leaves the item for a later pass.
        if (other == right.end() || other->second.size() != 1)
            continue;
        match(items.front(), other->second.front());
        ++found;
    }
    return found;
}

} // namespace

std::vector<std::size_t> MatchToState(const std::vector<LocalEntry>& local,
                                      const std::vector<SyncedEntry>& state,
                                      const std::vector<const EntryContent*>& remoteNow) {
    // stateOf is indexed by local entry and is the result; taken is indexed by state entry and
    // keeps a state entry from being matched twice.
    std::vector<std::size_t> stateOf(local.size(), kNoMatch);
    std::vector<bool> taken(state.size(), false);
    auto match = [&](std::size_t l, std::size_t s) {
        stateOf[l] = s;
        taken[s] = true;
    };
    // The parent as the state names it: its UID, empty at the top level; none while the parent
    // is not matched yet.
    auto parentOf = [&](std::size_t l, std::string& uid) {
        const std::size_t parent = local[l].parent;
        // A top-level entry gets an empty UID here, which is what the state holds as the parentUid
        // of its top-level entries.
        if (parent == kNoMatch) {
            uid.clear();
            return true;
        }
        // While the parent has no match, the child is left out of every parent-keyed pass; a later
        // round retries it once the parent is matched.
        if (stateOf[parent] == kNoMatch)
            return false;
        uid = state[stateOf[parent]].uid;
        return true;
    };
    // One pass: each side's unmatched items by the key `keyOf` gives them (false: no key).
    using LocalKey = std::function<bool(std::size_t, Key&)>;
    using StateKey = std::function<bool(std::size_t, Key&)>;
    // Only items unmatched when the pass begins go in, and an item whose key function returns
    // false stays out of the pass.
    auto groups = [&](const LocalKey& localKey, const StateKey& stateKey, Groups& left,
                      Groups& right) {
        for (std::size_t l = 0; l < local.size(); ++l) {
            Key key;
            if (stateOf[l] == kNoMatch && localKey(l, key))
                left[key.take()].push_back(l);
        }
        for (std::size_t s = 0; s < state.size(); ++s) {
            Key key;
            if (!taken[s] && stateKey(s, key))
                right[key.take()].push_back(s);
        }
    };
    auto alone = [&](const LocalKey& localKey, const StateKey& stateKey) {
        Groups left, right;
        groups(localKey, stateKey, left, right);
        return MatchAlone(left, right, match);
    };

    // Scratch text that parentOf fills and each local key function reads right after, shared to
    // avoid a new string per call.
    std::string uid;
    const LocalKey parentTitleFields = [&](std::size_t l, Key& key) {
        if (!parentOf(l, uid))
            return false;
        key << uid << local[l].content.title;
        AddFields(key, local[l].content);
        return true;
    };
    const StateKey stateParentTitleFields = [&](std::size_t s, Key& key) {
        key << state[s].place.parentUid << state[s].content.title;
        AddFields(key, state[s].content);
        return true;
    };
    const LocalKey parentTitle = [&](std::size_t l, Key& key) {
        if (!parentOf(l, uid))
            return false;
        key << uid << local[l].content.title;
        return true;
    };
    const StateKey stateParentTitle = [&](std::size_t s, Key& key) {
        key << state[s].place.parentUid << state[s].content.title;
        return true;
    };
    const LocalKey parentFields = [&](std::size_t l, Key& key) {
        if (!parentOf(l, uid))
            return false;
        key << uid;
        AddFields(key, local[l].content);
        return true;
    };
    const StateKey stateParentFields = [&](std::size_t s, Key& key) {
        key << state[s].place.parentUid;
        AddFields(key, state[s].content);
        return true;
    };
    const LocalKey titleFields = [&](std::size_t l, Key& key) {
        key << local[l].content.title;
        AddFields(key, local[l].content);
        return true;
    };
    const StateKey stateTitleFields = [&](std::size_t s, Key& key) {
        key << state[s].content.title;
        AddFields(key, state[s].content);
        return true;
    };
    const LocalKey fields = [&](std::size_t l, Key& key) {
        AddFields(key, local[l].content);
        return SaysSomething(local[l].content);
    };
    const StateKey stateFields = [&](std::size_t s, Key& key) {
        AddFields(key, state[s].content);
        return SaysSomething(state[s].content);
    };
    // remoteNow is indexed like the state; state entries past its end or with a null pointer have
    // no current card and take no part.
    const StateKey remoteTitleFields = [&](std::size_t s, Key& key) {
        if (s >= remoteNow.size() || !remoteNow[s])
            return false;
        key << remoteNow[s]->title;
        AddFields(key, *remoteNow[s]);
        return true;
    };

    // Starts at 1 to enter the loop and ends after a round that matches nothing; each further
    // round needs at least one new match, so the rounds are bounded by the number of local entries
    // plus one.
    for (std::size_t found = 1; found > 0;) {
        found = alone(parentTitleFields, stateParentTitleFields);
        // Siblings of one title, in their order on both sides where as many are on each.
        Groups left, right;
        // Groups are built after the first pass matched, so what it took is not offered again.
        groups(parentTitle, stateParentTitle, left, right);
        for (auto& [key, items] : left) {
            const auto other = right.find(key);
            if (other == right.end() || other->second.size() != items.size())
                continue;
            std::vector<std::size_t>& states = other->second;
            // The state side is put in the order the cards recorded; the local side is already in
            // tree order. Example: local 4 and 9 against state 2 (order 5) and 7 (order 1) match 4
            // with 7 and 9 with 2. Equal orders keep the state's own order.
            std::stable_sort(states.begin(), states.end(), [&](std::size_t a, std::size_t b) {
                return state[a].place.order < state[b].place.order;
            });
            for (std::size_t i = 0; i < items.size(); ++i)
                match(items[i], states[i]);
            found += items.size();
        }
        found += alone(parentFields, stateParentFields);
        found += alone(titleFields, stateTitleFields);
        found += alone(fields, stateFields);
        // The local title and fields against what the server's card holds now rather than what the
        // state recorded.
        found += alone(titleFields, remoteTitleFields);
    }
    return stateOf;
}

std::vector<std::pair<std::size_t, std::size_t>>
MatchUnknown(const std::vector<UnknownEntry>& local, const std::vector<UnknownEntry>& cards) {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    // These flags carry over from one pass to the next, so a later pass sees only what earlier
    // ones left.
    std::vector<bool> localTaken(local.size(), false);
    std::vector<bool> cardTaken(cards.size(), false);
    using KeyOf = std::function<void(const UnknownEntry&, Key&)>;
    auto pass = [&](const KeyOf& keyOf) {
        Groups left, right;
        for (std::size_t l = 0; l < local.size(); ++l) {
            if (localTaken[l])
                continue;
            Key key;
            keyOf(local[l], key);
            left[key.take()].push_back(l);
        }
        for (std::size_t c = 0; c < cards.size(); ++c) {
            if (cardTaken[c])
                continue;
            Key key;
            keyOf(cards[c], key);
            right[key.take()].push_back(c);
        }
        MatchAlone(left, right, [&](std::size_t l, std::size_t c) {
            localTaken[l] = true;
            cardTaken[c] = true;
            pairs.emplace_back(l, c);
        });
    };
    const KeyOf path = [](const UnknownEntry& e, Key& key) {
        for (const std::string& title : e.titlePath)
            key << title;
    };
    // The title path ends with the entry's own title, so this key is the whole path.
    pass(path);
    // Among entries sharing a path, the fields can tell them apart.
    pass([&](const UnknownEntry& e, Key& key) {
        path(e, key);
        AddFields(key, e.content);
    });
    // The path is left out here, so an entry found under another parent can still be matched.
    pass([](const UnknownEntry& e, Key& key) {
        key << e.content.title;
        AddFields(key, e.content);
    });
    // Each local index appears at most once, so the pairs come out in local order.
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

} // namespace kalepo::sync
