#pragma once
// The item model that shows the directory tree it owns: one column, one row per node, the
// node itself as the index's internal pointer. Every change of the tree's structure goes
// through here so that views and persistent indexes follow it.

#include "directory/directory_tree.h"

#include <QAbstractItemModel>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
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
    // Takes the node with its whole subtree out of the tree, as deleteEntry does and with the
    // same signals, but releases nothing: the caller keeps the subtree and may put it back.
    DetachedEntry detachEntry(DirectoryNode* node);
    // Puts a subtree detached from this model's tree back under its parent at its row and leaves
    // `entry` empty. Running out of memory changes nothing.
    DirectoryNode* attachEntry(DetachedEntry& entry);
    void clearDirectory();
    // Swaps in a whole tree (a loaded directory); `other` is left empty.
    void replaceTree(DirectoryTree&& other);
    // Exchanges the tree on screen with `other`, whole (a reset): the nodes of both trees stay
    // where they are in memory, each with its record.
    void swapTree(DirectoryTree& other);
    void setTitle(DirectoryNode* node, std::string_view title);
    // `order` lists the current positions of the children of `parent` (the top level when none)
    // in their new order.
    void sortChildren(DirectoryNode* parent, const std::vector<std::size_t>& order);
    // Reorders the children of every node and the top level, each by the order that
    // `orderOf(parent)` gives (an empty answer leaves those children as they are), in one
    // layout change: selections, marks and expanded nodes follow their nodes.
    void sortEveryLevel(
        const std::function<std::vector<std::size_t>(const DirectoryNode* parent)>& orderOf);
    // The children of each listed parent (none: the top level) reordered by its order, which
    // lists their current positions in their new order, all in one layout change.
    struct ChildOrder {
        const DirectoryNode* parent = nullptr;
        std::vector<std::size_t> order;
    };
    void reorderChildren(const std::vector<ChildOrder>& orders);
    // Moves the node with its subtree to the end of `parent`'s children (the top level when
    // none); every index of the moved nodes stays valid. Refused when `parent` is the node or
    // lies below it.
    bool moveNode(DirectoryNode* node, DirectoryNode* parent);
    // The same, to be the child at `row` of `parent` once moved (the last when beyond). Running
    // out of memory changes nothing.
    bool moveNode(DirectoryNode* node, DirectoryNode* parent, std::size_t row);

    // A title edited in a view (setData) goes to the handler instead of straight to the node, so
    // that the host can make the change its own way (as a step it can undo). The title is in
    // code-page bytes; none: the node takes it at once.
    using TitleEditHandler = std::function<void(DirectoryNode* node, const std::string& title)>;
    void setTitleEditHandler(TitleEditHandler handler) { titleEdited_ = std::move(handler); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // The title; for a screen reader (Qt::AccessibleDescriptionRole) the node's level and, for
    // a node with children, whether the view shows it open: "niveau 2, ouvert", "niveau 3".
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The one column's heading, "Titre": a screen reader names the column by it.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Whether a node is shown open is the view's knowledge, not the tree's: the view that shows
    // this model answers it here, asked afresh each time a description is read. Without an
    // answer the descriptions give the level alone. (No change of data is signalled when a node
    // opens: opening a node changes nothing in the directory.)
    using ExpandedQuery = std::function<bool(const QModelIndex& index)>;
    void setExpandedQuery(ExpandedQuery query) { expandedQuery_ = std::move(query); }

signals:
    // Around the removal of a node with its subtree (deleted or detached); raised before any view
    // or selection model hears of it, so that a host can tell a selection moved by the removal
    // from the user's.
    void nodeAboutToBeDeleted(kalepo::DirectoryNode* node);
    void nodeDeleted();

private:
    // After a reordering of children: every persistent index given again the row its node has now.
    void repointPersistentIndexes(const QModelIndexList& before);

    DirectoryTree tree_;
    TitleEditHandler titleEdited_;
    ExpandedQuery expandedQuery_;
};

} // namespace kalepo
