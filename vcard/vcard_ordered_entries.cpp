#include "vcard_ordered_entries.h"

#include <algorithm>

namespace kalepo::vcard {

void OrderedEntries::Keep(Entry& entry, const EntryRecord& record) {
    entry.record = records_.Add(record);
    entries_.push_back(std::move(entry));
}

void OrderedEntries::AttachAll(DirectoryTree& tree, std::size_t depthBound,
                               const std::function<DirectoryNode*(const Entry&)>& placeOrphan,
                               const std::function<void(const Entry&, std::size_t)>& onDepthCut) {
    const std::size_t count = entries_.size();
    auto byOrder = [&](std::size_t a, std::size_t b) {
        return entries_[a].order < entries_[b].order;
    };
    // The entries by order. A file we wrote has them in order already, which one pass tells;
    // a sort is needed only for cards a program re-sorted.
    std::vector<std::size_t> sorted(count);
    for (std::size_t i = 0; i < count; ++i)
        sorted[i] = i;
    if (!std::is_sorted(sorted.begin(), sorted.end(), byOrder))
        std::stable_sort(sorted.begin(), sorted.end(), byOrder);
    // A second card of one order (two exports joined into one file) goes by its path, as an
    // entry whose parent's card is not in the file.
    std::vector<bool> repeated(count, false);
    for (std::size_t k = 1; k < count; ++k) {
        if (entries_[sorted[k]].order == entries_[sorted[k - 1]].order)
            repeated[sorted[k]] = true;
    }
    auto indexOf = [&](std::uint64_t order) -> std::ptrdiff_t {
        const auto at = std::lower_bound(
            sorted.begin(), sorted.end(), order,
            [&](std::size_t i, std::uint64_t wanted) { return entries_[i].order < wanted; });
        return at != sorted.end() && entries_[*at].order == order ? static_cast<std::ptrdiff_t>(*at)
                                                                  : -1;
    };

    // Each entry's children in one list, grouped by parent in the order of `sorted` (so each
    // group is in order): `first[i]` is where the children of entry i begin.
    std::vector<std::size_t> roots;
    std::vector<std::size_t> orphans;
    std::vector<std::ptrdiff_t> parentOf(count, -1);
    std::vector<std::size_t> first(count + 1, 0);
    for (const std::size_t i : sorted) {
        const Entry& entry = entries_[i];
        if (repeated[i]) {
            orphans.push_back(i);
        } else if (entry.parent == 0) {
            roots.push_back(i);
        } else if (const std::ptrdiff_t parent = indexOf(entry.parent); parent >= 0) {
            parentOf[i] = parent;
            ++first[static_cast<std::size_t>(parent) + 1];
        } else {
            orphans.push_back(i);
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        first[i + 1] += first[i];
    std::vector<std::size_t> children(first[count]);
    {
        std::vector<std::size_t> next(first.begin(), first.end() - 1);
        for (const std::size_t i : sorted) {
            if (parentOf[i] >= 0)
                children[next[static_cast<std::size_t>(parentOf[i])]++] = i;
        }
    }

    // Depth first with a stack of its own: no chain of parents is too long for it.
    struct Step {
        std::size_t entry;
        DirectoryNode* parent; // in the tree, none for the top level
        std::size_t level;     // the level the entry takes below `parent`
        std::size_t ancestors; // how many it has in the file's tree
    };
    std::vector<bool> placed(count, false);
    std::vector<Step> stack;
    EntryRecord whole; // each record in turn, as the tree takes it
    auto attachFrom = [&](std::size_t start, DirectoryNode* parent) {
        const std::size_t level = parent ? static_cast<std::size_t>(parent->level()) + 1 : 0;
        stack.push_back({start, parent, level, level});
        while (!stack.empty()) {
            Step step = stack.back();
            stack.pop_back();
            if (placed[step.entry])
                continue;
            placed[step.entry] = true;
            Entry& entry = entries_[step.entry];
            if (step.level > depthBound) {
                onDepthCut(entry, step.ancestors);
                for (; step.level > depthBound; --step.level)
                    step.parent = step.parent->parent();
            }
            DirectoryNode* node = tree.AddChildEntry(step.parent, entry.title, nullptr);
            if (entry.record) {
                RecordStore::Expand(entry.record, whole);
                tree.SetRecord(node, whole);
            }
            for (std::size_t k = first[step.entry + 1]; k-- > first[step.entry];)
                stack.push_back({children[k], node, step.level + 1, step.ancestors + 1});
        }
    };
    for (const std::size_t root : roots)
        attachFrom(root, nullptr);
    for (const std::size_t orphan : orphans)
        attachFrom(orphan, placeOrphan(entries_[orphan]));
    // Entries whose parents make a loop: each at the top level, with what hangs below it.
    for (const std::size_t i : sorted) {
        if (!placed[i])
            attachFrom(i, nullptr);
    }
    entries_.clear();
    records_.Clear();
}

void OrderedEntries::TakeAll(const std::function<void(const Entry&, const EntryRecord&)>& take) {
    EntryRecord whole;
    for (const Entry& entry : entries_) {
        if (entry.record)
            RecordStore::Expand(entry.record, whole);
        else
            whole = EntryRecord{};
        take(entry, whole);
    }
    entries_.clear();
    records_.Clear();
}

} // namespace kalepo::vcard
