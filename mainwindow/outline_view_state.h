#pragma once
// The expanded nodes and the selected node of the outline view, told by their titles from the
// top, so that they can be found again in another tree: the same directory loaded again after
// another program changed it.

#include <string>
#include <vector>

class QTreeView;

namespace kalepo {

class DirectoryModel;

using TitlePath = std::vector<std::string>;

struct OutlineViewState {
    std::vector<TitlePath> expanded; // parents before their children
    TitlePath current;               // empty: none
};

OutlineViewState CaptureViewState(const QTreeView& view, const DirectoryModel& model);
// Expands and selects the nodes found by the same titles (the first node of a title where
// siblings share it); what is not found any more is left out.
void RestoreViewState(QTreeView& view, const DirectoryModel& model, const OutlineViewState& state);

} // namespace kalepo
