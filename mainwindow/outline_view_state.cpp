/*
 * Records and restores which nodes of the outline view are expanded and which node is current,
 * each as its list of titles from the top level down. Capture walks the visible branches, parents
 * first. Restore looks each path up again from the top level and skips paths it no longer finds.
 */
#include "mainwindow/outline_view_state.h"

#include "outline/directory_model.h"

#include <QTreeView>

namespace kalepo {

namespace {

TitlePath PathOf(const DirectoryNode* node) {
    TitlePath path;
    for (; node; node = node->parent())
        path.push_back(node->title());
    // Titles are gathered from the node upward and then reversed: "Marie" under "Amis" gives
    // {"Amis", "Marie"}.
    return {path.rbegin(), path.rend()};
}

const DirectoryNode* Find(const DirectoryTree& tree, const TitlePath& path) {
    const DirectoryNode* node = nullptr;
    for (const std::string& title : path) {
        const std::size_t count = tree.childCountOf(node);
        const DirectoryNode* found = nullptr;
        // The first sibling with the title is taken. A title missing at any level makes the whole
        // path not found.
        for (std::size_t i = 0; i < count && !found; ++i) {
            if (tree.childOf(node, i)->title() == title)
                found = tree.childOf(node, i);
        }
        if (!found)
            return nullptr;
        node = found;
    }
    // An empty path returns null, as the loop never runs.
    return node;
}

// Only the branches the user can see are walked: a collapsed node hides what lies below it.
void CollectExpanded(const QTreeView& view, const DirectoryModel& model,
                     const DirectoryNode* parent, std::vector<TitlePath>& expanded) {
    const DirectoryTree& tree = model.tree();
    for (std::size_t i = 0, n = tree.childCountOf(parent); i < n; ++i) {
        const DirectoryNode* child = tree.childOf(parent, i);
        // Only nodes with children are recorded. Each node is pushed before its subtree, which
        // gives the parents-first order in which restore expands them.
        if (child->childCount() > 0 && view.isExpanded(model.indexOf(child))) {
            expanded.push_back(PathOf(child));
            CollectExpanded(view, model, child, expanded);
        }
    }
}

} // namespace

OutlineViewState CaptureViewState(const QTreeView& view, const DirectoryModel& model) {
    OutlineViewState state;
    CollectExpanded(view, model, nullptr, state.expanded);
    if (const DirectoryNode* current = model.nodeOf(view.currentIndex()))
        state.current = PathOf(current);
    return state;
}

void RestoreViewState(QTreeView& view, const DirectoryModel& model, const OutlineViewState& state) {
    for (const TitlePath& path : state.expanded) {
        if (const DirectoryNode* node = Find(model.tree(), path))
            view.expand(model.indexOf(node));
    }
    if (state.current.empty())
        return;
    if (const DirectoryNode* node = Find(model.tree(), state.current))
        view.setCurrentIndex(model.indexOf(node));
}

} // namespace kalepo
