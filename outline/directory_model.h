#pragma once
// The item model that shows the directory tree it owns: one column, one row per node, the
// node itself as the index's internal pointer. Every change of the tree's structure goes
// through here so that views and persistent indexes follow it.

#include "directory/directory_tree.h"

#include <QAbstractItemModel>

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace kalepo {

class DirectoryModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit DirectoryModel(QObject* parent = nullptr);
    ~DirectoryModel() override;

    // Read access for walks over the tree. Callers must not change its structure through it:
    // the model would not know, and views would show stale rows.
    const DirectoryTree& tree() const { return tree_; }
    DirectoryTree& tree() { return tree_; }

    QModelIndex indexOf(const DirectoryNode* node) const;
    // None for an invalid index or an index of another model.
    DirectoryNode* nodeOf(const QModelIndex& index) const;

    DirectoryNode* addSiblingEntry(DirectoryNode* reference, std::string_view title,
                                   std::unique_ptr<EntryRecord> record);
    DirectoryNode* addChildEntry(DirectoryNode* parent, std::string_view title,
                                 std::unique_ptr<EntryRecord> record);
    // Removes the node with its whole subtree, releasing their records.
    void deleteEntry(DirectoryNode* node);
    void clearDirectory();
    // Swaps in a whole tree (a loaded directory); `other` is left empty.
    void replaceTree(DirectoryTree&& other);
    void setTitle(DirectoryNode* node, std::string_view title);
    // `order` lists the current positions of the children of `parent` (the top level when none)
    // in their new order.
    void sortChildren(DirectoryNode* parent, const std::vector<std::size_t>& order);
    // Reorders the children of every node and the top level, each by the order that
    // `orderOf(parent)` gives (an empty answer leaves those children as they are), in one
    // layout change: selections, marks and expanded nodes follow their nodes.
    void sortEveryLevel(
        const std::function<std::vector<std::size_t>(const DirectoryNode* parent)>& orderOf);
    // Moves the node with its subtree to the end of `parent`'s children (the top level when
    // none); every index of the moved nodes stays valid. Refused when `parent` is the node or
    // lies below it.
    bool moveNode(DirectoryNode* node, DirectoryNode* parent);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // Around the removal of a node with its subtree; raised before any view or selection model
    // hears of it, so that a host can tell a selection moved by the removal from the user's.
    void nodeAboutToBeDeleted(kalepo::DirectoryNode* node);
    void nodeDeleted();

private:
    // After a reordering of children: every persistent index given again the row its node has now.
    void repointPersistentIndexes(const QModelIndexList& before);

    DirectoryTree tree_;
};

} // namespace kalepo
