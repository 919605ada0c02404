#include "tda_tree_view.h"

#include <QItemSelectionModel>

namespace kalepo {

TDATreeView::TDATreeView(QWidget* parent) : QTreeView(parent) {
    setHeaderHidden(true);
    setIndentation(19);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setSortingEnabled(false);
    // The view drags nodes its own way (startNodeDrag), never the base class's item drag; it
    // takes every drop so that the drag-over rule, not the platform, decides.
    setDragEnabled(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);

    showSelectionHighlight(false);

    ownModel_ = new DirectoryModel(this);
    setModel(ownModel_);
}

TDATreeView::~TDATreeView() = default;

void TDATreeView::setModel(QAbstractItemModel* model) {
    // Nodes of another model are never ours to move.
    pendingNode_ = QPersistentModelIndex();
    dragSourceNode_ = QPersistentModelIndex();
    dragArmed_ = false;

    QItemSelectionModel* oldSelection = selectionModel();
    QTreeView::setModel(model);
    model_ = qobject_cast<DirectoryModel*>(model);
    // The base class makes a new selection model and leaves the old one behind.
    if (oldSelection && oldSelection->parent() == this && oldSelection != selectionModel())
        delete oldSelection;
    if (ownModel_ && model != ownModel_) {
        delete ownModel_;
        ownModel_ = nullptr;
    }
}

DirectoryNode* TDATreeView::liveNode(const QModelIndex& index) const {
    return model_ ? model_->nodeOf(index) : nullptr;
}

} // namespace kalepo
