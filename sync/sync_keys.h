#pragma once
// The order of siblings as cards keep it. X-KALEPO-ORDER holds the entry's rank among its
// siblings when its card was last written with a place; a card is written again only when its
// entry moves, so the ranks of the others go stale as siblings come and go. They keep their
// order all the same, and that is what both sides read from them: siblings sort by key.
//
// Sending: the siblings whose keys still say their order keep them (the longest run of rising
// keys); each other one (moved, new, or pushed by a move) gets its rank when that fits between
// its neighbours' keys, else the key after its previous sibling's, which may push the next ones
// on: inserting between two consecutive ranks rewrites the siblings after it, as ranks must.
// Receiving: an entry whose card gives a key goes after the last sibling whose key is not above
// it, so that the siblings of one parent stay sorted by key on both sides.

#include <cstddef>
#include <vector>

namespace kalepo::sync {

// A card that says nothing of its rank (one made elsewhere, placed by its CATEGORIES).
inline constexpr std::size_t kNoOrder = static_cast<std::size_t>(-1);

struct SiblingKey {
    std::size_t key = kNoOrder; // as its card holds it
    bool mustChange = false;    // moved to another parent, new, or about to be written anyway
};

// The keys to write for the children of one parent, given in the tree's order: a child's own key
// where it may keep it, kNoOrder for a child without one that need not get one.
std::vector<std::size_t> AssignKeys(const std::vector<SiblingKey>& children);

struct PlacedChild {
    std::size_t key = kNoOrder; // as its card holds it
    bool arrived = false;       // put among its siblings by the server's side in this run
};

// The new order of the children of one parent, as positions of the current order: the children
// that did not arrive stay in their order, and each that arrived goes after the last of them
// whose key is not above its own (before all of them when none is); arrivals without a key go
// last.
std::vector<std::size_t> OrderArrivals(const std::vector<PlacedChild>& children);

} // namespace kalepo::sync
