#pragma once
// Which entry of the tree is which entry of the sync state, and which new entry is which new
// card. The tree keeps no identity of its own: an entry is known by where it stands, its title
// and its fields, each of which the user may have changed since the last sync. A match is made
// only where it is the only one possible; whatever stays unmatched is taken as removed on one
// side and added on the other, which loses nothing.

#include "sync/sync_types.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kalepo::sync {

inline constexpr std::size_t kNoMatch = static_cast<std::size_t>(-1);

// An entry of the tree, in the tree's order (a parent before its children).
struct LocalEntry {
    std::size_t parent = kNoMatch; // its parent's index in the list, kNoMatch at the top level
    EntryContent content;
};

// For each local entry, the index of its entry in the state, or kNoMatch. In turn, over and over
// while any pass finds more (a parent found lets its children be found by their parent):
//   - the same parent, title and fields;
//   - the same parent and title: siblings of one title matched in their order, where as many
//     are on both sides;
//   - the same parent and fields (renamed);
//   - the same title and fields anywhere (moved);
//   - the same fields anywhere, when they say something (moved and renamed);
//   - the same title and fields as the entry's card now has on the server (`remoteNow`, for the
//     entries whose card changed there; null for the others): the tree took the server's
//     changes but the state file did not learn of it.
// Every pass but the sibling order matches only what is alone of its kind on both sides.
std::vector<std::size_t> MatchToState(const std::vector<LocalEntry>& local,
                                      const std::vector<SyncedEntry>& state,
                                      const std::vector<const EntryContent*>& remoteNow);

// An entry or a card that the state does not know, with its titles from the top level down to
// itself.
struct UnknownEntry {
    std::vector<std::string> titlePath;
    EntryContent content;
};

// Pairs of (local, card) indices: the same title path alone of its kind on both sides, then the
// same title path and fields, then the same title and fields anywhere. What stays unmatched is
// kept on both sides.
std::vector<std::pair<std::size_t, std::size_t>>
MatchUnknown(const std::vector<UnknownEntry>& local, const std::vector<UnknownEntry>& cards);

} // namespace kalepo::sync
