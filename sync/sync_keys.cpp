#include "sync/sync_keys.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace kalepo::sync {

namespace {

// Which of the positions (whose keys are given in order) form a longest strictly rising run.
std::vector<bool> LongestRisingRun(const std::vector<std::size_t>& positions,
                                   const std::vector<SiblingKey>& children) {
    std::vector<bool> inRun(children.size(), false);
    // tails[k]: the position ending the best run of length k + 1 found so far.
    std::vector<std::size_t> tails;
    std::vector<std::size_t> before(children.size(), kNoOrder);
    for (const std::size_t at : positions) {
        const std::size_t key = children[at].key;
        const auto slot =
            std::lower_bound(tails.begin(), tails.end(), key, [&](std::size_t tail, std::size_t k) {
                return children[tail].key < k;
            });
        if (slot != tails.begin())
            before[at] = *(slot - 1);
        if (slot == tails.end())
            tails.push_back(at);
        else
            *slot = at;
    }
    for (std::size_t at = tails.empty() ? kNoOrder : tails.back(); at != kNoOrder; at = before[at])
        inRun[at] = true;
    return inRun;
}

} // namespace

std::vector<std::size_t> AssignKeys(const std::vector<SiblingKey>& children) {
    const std::size_t count = children.size();
    std::vector<std::size_t> keyed;
    for (std::size_t i = 0; i < count; ++i) {
        if (children[i].key != kNoOrder && !children[i].mustChange)
            keyed.push_back(i);
    }
    const std::vector<bool> kept = LongestRisingRun(keyed, children);
    // The key of the next child that keeps its own, for each position.
    std::vector<std::optional<std::size_t>> nextKept(count + 1);
    for (std::size_t i = count; i-- > 0;)
        nextKept[i] = kept[i] ? std::optional(children[i].key) : nextKept[i + 1];

    std::vector<std::size_t> keys(count, kNoOrder);
    std::optional<std::size_t> previous;
    for (std::size_t i = 0; i < count; ++i) {
        const bool needs = children[i].mustChange || (children[i].key != kNoOrder && !kept[i]);
        if (!kept[i] && !needs)
            continue;
        if (kept[i] && (!previous || children[i].key > *previous)) {
            keys[i] = children[i].key;
            previous = keys[i];
            continue;
        }
        // A key of its own: its rank when that stays between its neighbours, else the first
        // one after the previous sibling's.
        const std::optional<std::size_t> next = nextKept[i + 1];
        const bool rankFits = (!previous || i > *previous) && (!next || i < *next);
        keys[i] = rankFits ? i : previous ? *previous + 1 : 0;
        previous = keys[i];
    }
    return keys;
}

std::vector<std::size_t> OrderArrivals(const std::vector<PlacedChild>& children) {
    std::vector<std::size_t> others;
    std::vector<std::size_t> keyedArrivals;
    std::vector<std::size_t> plainArrivals;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!children[i].arrived)
            others.push_back(i);
        else if (children[i].key != kNoOrder)
            keyedArrivals.push_back(i);
        else
            plainArrivals.push_back(i);
    }
    std::stable_sort(keyedArrivals.begin(), keyedArrivals.end(), [&](std::size_t a, std::size_t b) {
        return children[a].key < children[b].key;
    });
    // The keyed children that stayed, by key, each with the furthest place among the others that
    // a key up to its own reaches.
    std::vector<std::pair<std::size_t, std::size_t>> byKey; // key, place among `others` + 1
    for (std::size_t p = 0; p < others.size(); ++p) {
        if (children[others[p]].key != kNoOrder)
            byKey.emplace_back(children[others[p]].key, p + 1);
    }
    std::sort(byKey.begin(), byKey.end());
    for (std::size_t i = 1; i < byKey.size(); ++i)
        byKey[i].second = std::max(byKey[i].second, byKey[i - 1].second);

    // Arrivals go in before the other at their slot; slot others.size() is the end.
    std::vector<std::vector<std::size_t>> atSlot(others.size() + 1);
    for (const std::size_t a : keyedArrivals) {
        const auto after =
            std::upper_bound(byKey.begin(), byKey.end(), children[a].key,
                             [](std::size_t key, const std::pair<std::size_t, std::size_t>& e) {
                                 return key < e.first;
                             });
        atSlot[after == byKey.begin() ? 0 : (after - 1)->second].push_back(a);
    }
    atSlot.back().insert(atSlot.back().end(), plainArrivals.begin(), plainArrivals.end());
    std::vector<std::size_t> order;
    order.reserve(children.size());
    for (std::size_t slot = 0; slot <= others.size(); ++slot) {
        order.insert(order.end(), atSlot[slot].begin(), atSlot[slot].end());
        if (slot < others.size())
            order.push_back(others[slot]);
    }
    return order;
}

} // namespace kalepo::sync
