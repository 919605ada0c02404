#include "vcard_path_places.h"

namespace kalepo::vcard {

std::size_t PathPlaces::KeyHash::operator()(const Key& key) const {
    return std::hash<std::string_view>{}(key.title) ^
           (std::hash<const void*>{}(key.parent) * 0x9E3779B97F4A7C15ull);
}

DirectoryNode* PathPlaces::Find(const std::vector<std::string>& path, bool placeholders) {
    DirectoryNode* parent = nullptr;
    for (const std::string& title : path) {
        if (DirectoryNode* found = LastOfTitle(parent, title)) {
            parent = found;
            continue;
        }
        DirectoryNode* made = tree_.AddChildEntry(parent, title, std::make_unique<EntryRecord>());
        if (placeholders)
            placeholders_.emplace(Key{parent, made->title()}, made);
        parent = made;
    }
    return parent;
}

DirectoryNode* PathPlaces::Add(DirectoryNode* parent, std::string_view title,
                               const EntryRecord& record) {
    if (!placeholders_.empty()) {
        if (const auto waiting = placeholders_.find(Key{parent, title});
            waiting != placeholders_.end()) {
            DirectoryNode* node = waiting->second;
            placeholders_.erase(waiting);
            tree_.SetRecord(node, record);
            return node;
        }
    }
    DirectoryNode* node = tree_.AddChildEntry(parent, title, nullptr);
    tree_.SetRecord(node, record);
    return node;
}

// That child is nearly always the last child of all (the file goes on below the entry it just
// named), so that is tried first; otherwise a parent's children are indexed by title, and the
// index is brought up to date with the children added since.
DirectoryNode* PathPlaces::LastOfTitle(const DirectoryNode* parent, std::string_view title) {
    const std::size_t count = tree_.childCountOf(parent);
    if (count == 0)
        return nullptr;
    if (DirectoryNode* last = tree_.childOf(parent, count - 1); last->title() == title)
        return last;
    std::size_t& indexed = indexedChildren_[parent];
    for (; indexed < count; ++indexed) {
        DirectoryNode* child = tree_.childOf(parent, indexed);
        byTitle_.insert_or_assign(Key{parent, child->title()}, child);
    }
    const auto found = byTitle_.find(Key{parent, title});
    return found != byTitle_.end() ? found->second : nullptr;
}

} // namespace kalepo::vcard
