#include "directory_model.h"

#include "platform/code_page_text.h"

#include <algorithm>

namespace kalepo {

DirectoryModel::DirectoryModel(QObject* parent) : QAbstractItemModel(parent) {}

DirectoryModel::~DirectoryModel() = default;

QModelIndex DirectoryModel::indexOf(const DirectoryNode* node) const {
    if (!node)
        return {};
    return createIndex(static_cast<int>(node->row()), 0, const_cast<DirectoryNode*>(node));
}

DirectoryNode* DirectoryModel::nodeOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<DirectoryNode*>(index.internalPointer());
}

DirectoryNode* DirectoryModel::addSiblingEntry(DirectoryNode* reference, std::string_view title,
                                               std::unique_ptr<EntryRecord> record) {
    // The new node goes after the reference's last sibling, so it is an append to the parent.
    return addChildEntry(reference ? reference->parent() : nullptr, title, std::move(record));
}

DirectoryNode* DirectoryModel::addChildEntry(DirectoryNode* parent, std::string_view title,
                                             std::unique_ptr<EntryRecord> record) {
    // Memory is taken before the views hear of the new row: running out of it then changes
    // nothing, and no insert is left announced but never made.
    DirectoryTree::PreparedEntry prepared = tree_.PrepareChild(parent, title, std::move(record));
    const int row = static_cast<int>(tree_.childCountOf(parent));
    beginInsertRows(indexOf(parent), row, row);
    DirectoryNode* added = tree_.AttachChild(std::move(prepared));
    endInsertRows();
    return added;
}

void DirectoryModel::deleteEntry(DirectoryNode* node) {
    // Released once every view has heard of the removal.
    const DetachedEntry gone = detachEntry(node);
}

DetachedEntry DirectoryModel::detachEntry(DirectoryNode* node) {
    if (!node)
        return {};
    const int row = static_cast<int>(node->row());
    emit nodeAboutToBeDeleted(node);
    beginRemoveRows(indexOf(node->parent()), row, row);
    DetachedEntry taken = tree_.DetachEntry(node);
    endRemoveRows();
    emit nodeDeleted();
    return taken;
}

DirectoryNode* DirectoryModel::attachEntry(DetachedEntry& entry) {
    if (!entry.node)
        return nullptr;
    // The room is taken before the views hear of the new row, as for an added entry.
    tree_.MakeRoomForChild(entry.parent);
    const int row = static_cast<int>(std::min(entry.row, tree_.childCountOf(entry.parent)));
    beginInsertRows(indexOf(entry.parent), row, row);
    DirectoryNode* attached = tree_.AttachEntry(entry);
    endInsertRows();
    return attached;
}

void DirectoryModel::clearDirectory() {
    beginResetModel();
    tree_.ClearDirectory();
    endResetModel();
}

void DirectoryModel::replaceTree(DirectoryTree&& other) {
    beginResetModel();
    tree_ = std::move(other);
    endResetModel();
}

void DirectoryModel::swapTree(DirectoryTree& other) {
    beginResetModel();
    tree_.Swap(other);
    endResetModel();
}

void DirectoryModel::setTitle(DirectoryNode* node, std::string_view title) {
    if (!node)
        return;
    tree_.SetTitle(node, title);
    const QModelIndex index = indexOf(node);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
}

void DirectoryModel::sortChildren(DirectoryNode* parent, const std::vector<std::size_t>& order) {
    if (order.size() != tree_.childCountOf(parent))
        return;
    const QList<QPersistentModelIndex> parents{QPersistentModelIndex(indexOf(parent))};
    emit layoutAboutToBeChanged(parents, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    tree_.ReorderChildren(parent, order);
    // Only the rows of the reordered children change; every other index is rebuilt as it was.
    repointPersistentIndexes(before);
    emit layoutChanged(parents, QAbstractItemModel::VerticalSortHint);
}

void DirectoryModel::repointPersistentIndexes(const QModelIndexList& before) {
    // A node keeps its place in memory when its siblings are reordered: only its row changes.
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) {
        const DirectoryNode* node = nodeOf(old);
        after.append(
            createIndex(static_cast<int>(node->row()), old.column(), old.internalPointer()));
    }
    changePersistentIndexList(before, after);
}

void DirectoryModel::sortEveryLevel(
    const std::function<std::vector<std::size_t>(const DirectoryNode* parent)>& orderOf) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Every parent, from an explicit stack: a directory may nest thousands of levels deep.
    std::vector<DirectoryNode*> parents{nullptr};
    while (!parents.empty()) {
        DirectoryNode* parent = parents.back();
        parents.pop_back();
        const std::size_t count = tree_.childCountOf(parent);
        if (count > 1) {
            const std::vector<std::size_t> order = orderOf(parent);
            if (order.size() == count)
                tree_.ReorderChildren(parent, order);
        }
        for (std::size_t i = 0; i < count; ++i) {
            DirectoryNode* child = tree_.childOf(parent, i);
            if (child->childCount() > 0)
                parents.push_back(child);
        }
    }
    repointPersistentIndexes(before);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void DirectoryModel::reorderChildren(const std::vector<ChildOrder>& orders) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    for (const ChildOrder& children : orders) {
        // A node of this model's own tree, which the model may change.
        auto* parent = const_cast<DirectoryNode*>(children.parent);
        if (children.order.size() == tree_.childCountOf(parent))
            tree_.ReorderChildren(parent, children.order);
    }
    repointPersistentIndexes(before);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool DirectoryModel::moveNode(DirectoryNode* node, DirectoryNode* parent) {
    return moveNode(node, parent, tree_.childCountOf(parent));
}

bool DirectoryModel::moveNode(DirectoryNode* node, DirectoryNode* parent, std::size_t row) {
    if (!node || parent == node || node->isAncestorOf(parent))
        return false;
    const std::size_t from = node->row();
    const bool sameParent = node->parent() == parent;
    const std::size_t count = tree_.childCountOf(parent);
    const std::size_t to = std::min(row, sameParent ? count - 1 : count);
    // Already there: nothing to move (and Qt refuses a move onto itself).
    if (sameParent && to == from)
        return true;
    // Memory first, before the views hear of anything.
    if (!sameParent)
        tree_.MakeRoomForChild(parent);
    // Qt counts the destination among the rows as they stand before the move.
    const int destination = static_cast<int>(sameParent && to > from ? to + 1 : to);
    if (!beginMoveRows(indexOf(node->parent()), static_cast<int>(from), static_cast<int>(from),
                       indexOf(parent), destination))
        return false;
    tree_.MoveNode(node, parent, to);
    endMoveRows();
    return true;
}

QModelIndex DirectoryModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent))
        return {};
    return createIndex(row, column, tree_.childOf(nodeOf(parent), static_cast<std::size_t>(row)));
}

QModelIndex DirectoryModel::parent(const QModelIndex& child) const {
    const DirectoryNode* node = nodeOf(child);
    return node ? indexOf(node->parent()) : QModelIndex();
}

int DirectoryModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(tree_.childCountOf(nodeOf(parent)));
}

int DirectoryModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant DirectoryModel::data(const QModelIndex& index, int role) const {
    const DirectoryNode* node = nodeOf(index);
    if (!node)
        return {};
    if (role == Qt::AccessibleDescriptionRole) {
        QString description = QStringLiteral("niveau %1").arg(node->level() + 1);
        if (node->childCount() > 0 && expandedQuery_)
            description +=
                expandedQuery_(index) ? QStringLiteral(", ouvert") : QStringLiteral(", fermé");
        return description;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return FromCodePage(node->title());
}

QVariant DirectoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("Titre");
    return QAbstractItemModel::headerData(section, orientation, role);
}

bool DirectoryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    DirectoryNode* node = nodeOf(index);
    if (!node || role != Qt::EditRole)
        return false;
    const std::optional<std::string> title = ToCodePage(value.toString());
    if (!title)
        return false;
    if (titleEdited_)
        titleEdited_(node, *title);
    else
        setTitle(node, *title);
    return true;
}

Qt::ItemFlags DirectoryModel::flags(const QModelIndex& index) const {
    const DirectoryNode* node = nodeOf(index);
    if (!node)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
    // Asked afresh each time, so a node that gets a child loses it. Views skip a leaf when they
    // expand everything, instead of recording it as one more expanded node.
    if (node->childCount() == 0)
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

} // namespace kalepo
