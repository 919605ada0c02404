#pragma once
// Entries whose cards say where they stood in the exported tree: the card's place in the export
// (X-KALEPO-ORDER, counted from 1 in depth-first order) and its parent's (X-KALEPO-PARENT, none
// at the top level). Programs that keep cards re-sort them and drop empty properties, but keep
// extension properties: so these entries are held until every card is read, then put in the tree
// below their parents, siblings in their order, whatever order the cards came in.

#include "directory/directory_tree.h"
#include "directory/record_store.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kalepo::vcard {

class OrderedEntries {
public:
    struct Entry {
        std::uint64_t order = 0;  // from 1
        std::uint64_t parent = 0; // 0 for a top-level entry
        std::string title;        // as the tree stores it
        StoredRecord record = nullptr; // in the entries' own store, set by Keep
        std::size_t card = 0; // the card's number in the file, for the report
        std::size_t line = 0; // and the line it begins at
        // The card's CATEGORIES, for an entry whose parent's card is not in the file.
        bool hasPlace = false;
        std::string place;
    };

    // Holds the entry (taking its texts) and a copy of its record. The records wait compactly in
    // one store rather than one allocation each: a file of a hundred thousand cards would
    // otherwise make as many allocations of a whole record, and free them all again.
    void Keep(Entry& entry, const EntryRecord& record);
    bool empty() const { return entries_.empty(); }

    // Puts every entry held into the tree, after what is there: an entry below the entry of its
    // parent's order, siblings in their order. An entry whose parent is not among them goes
    // below `placeOrphan(entry)`, and so does a second entry of one order (as when two exports
    // were joined into one file); entries whose parents make a loop go to the top level. No entry
    // gets more than `depthBound` ancestors: one deeper goes beside the entry at that depth, and
    // `onDepthCut(entry, ancestors it would have had)` is told.
    void AttachAll(DirectoryTree& tree, std::size_t depthBound,
                   const std::function<DirectoryNode*(const Entry&)>& placeOrphan,
                   const std::function<void(const Entry&, std::size_t)>& onDepthCut);

    // Hands every entry held over to `take`, in the order they were kept, each with its whole
    // record, and then holds none: for a file whose numbering turns out not to be ours.
    void TakeAll(const std::function<void(const Entry&, const EntryRecord&)>& take);

private:
    std::vector<Entry> entries_;
    RecordStore records_;
};

} // namespace kalepo::vcard
