#pragma once
// The outline view of the directory: a tree view that moves whole subtrees, by a cut and
// paste that its host drives or by dragging a node onto another one. A move copies the
// subtree under its new parent, each copy taking over its source's record, then deletes the
// source nodes, so every record stays with exactly one node.
//
// Nodes are held as persistent indexes: a node that has left the tree (deleted, cleared,
// model reset) reads as invalid, and any move that would use it is refused.

#include "outline/directory_model.h"

#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QTreeView>

#include <functional>
#include <optional>

namespace kalepo {

class TDATreeView : public QTreeView {
    Q_OBJECT
public:
    enum class DragState { Enter, Move, Leave };

    enum HitFlag {
        Above = 0x1,
        Below = 0x2,
        Nowhere = 0x4,
        OnItem = 0x8,
        OnButton = 0x10,
        OnIcon = 0x20,
        OnIndent = 0x40,
        OnLabel = 0x80,
        OnRight = 0x100,
        OnStateIcon = 0x200,
        ToLeft = 0x400,
        ToRight = 0x800,
    };
    Q_DECLARE_FLAGS(HitFlags, HitFlag)
    Q_FLAG(HitFlags)

    using DeleteNodeEvent = std::function<void(TDATreeView* sender, DirectoryNode* node)>;
    using DragNodeEvent =
        std::function<void(TDATreeView* sender, DirectoryNode* source, DirectoryNode* destination)>;
    using MouseDownHandler =
        std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, QPoint position)>;
    using DragOverHandler =
        std::function<void(QObject* source, QPoint position, DragState, bool& accept)>;
    using DragDropHandler = std::function<void(QObject* source, QPoint position)>;

    // The view starts with a directory model of its own; setModel may replace it.
    explicit TDATreeView(QWidget* parent = nullptr);
    ~TDATreeView() override;

    void setModel(QAbstractItemModel* model) override;
    // None when the model set is not a directory model.
    DirectoryModel* directoryModel() const { return model_; }

    // Raised for each node that DeleteSubtree deletes, just before it goes: the node is still
    // in the tree and its children are already gone. The handler must not change the tree.
    DeleteNodeEvent OnDeleteNode;
    // Called for a drop on a node, instead of the move, while customDragDrop() is on.
    DragNodeEvent OnDragNodeEvent;

    bool dragDropEnabled() const { return dragDropEnabled_; }
    void setDragDropEnabled(bool enabled) { dragDropEnabled_ = enabled; }
    bool customDragDrop() const { return customDragDrop_; }
    void setCustomDragDrop(bool enabled) { customDragDrop_ = enabled; }

    // The node that CutNode marked; invalid when nothing is pending.
    QPersistentModelIndex pendingNode() const { return pendingNode_; }
    // The node under the pointer at the last left press; invalid after a press on empty space.
    QPersistentModelIndex dragSourceNode() const { return dragSourceNode_; }

    // Marks `node` as the root of the subtree that the next PasteNode moves, replacing any
    // earlier mark (the earlier subtree stays where it is). An invalid index clears the mark.
    // True when a node is marked.
    bool CutNode(const QModelIndex& node);
    // Moves the marked subtree to the end of `target`'s children (of the top level when
    // `target` is invalid) and clears the mark. Refused, leaving the tree and the mark as they
    // are, when nothing is marked or when `target` is the marked node or lies below it.
    bool PasteNode(const QModelIndex& target);
    // The same move with the source kept: the marked subtree leaves the tree whole instead of
    // being deleted (OnDeleteNode is not raised: nothing is deleted) and comes back to the
    // caller, beside the root of its copy, so that the move can be taken back. Nothing when
    // PasteNode would refuse.
    struct MovedSubtree {
        DirectoryNode* copy = nullptr; // the subtree's root at its new place
        DetachedEntry source;          // the former nodes, their records handed to the copies
    };
    std::optional<MovedSubtree> PasteNodeKeepingSource(const QModelIndex& target);
    // Deletes the node and everything below it, children first and last to first.
    void DeleteSubtree(const QModelIndex& node);
    // Copies the subtree of `node` as the last child of `parent` (the top level when invalid).
    // Each copy takes over its source's record and picture indexes and starts collapsed.
    // Refused when `parent` is `node` or lies below it.
    bool CopySubtree(const QModelIndex& node, const QModelIndex& parent);

    // Points are in viewport coordinates.
    HitFlags HitTest(QPoint position) const;
    // The node whose row holds the point, anywhere across the row; none below the last row.
    QModelIndex nodeAt(QPoint position) const;

    void HandleDragOver(QObject* source, QPoint position, DragState state, bool& accept);
    void HandleDragDrop(QObject* source, QPoint position);

    // Host handlers run after the view's own work, with the same arguments.
    void setHostMouseDownHandler(MouseDownHandler handler) { hostMouseDown_ = std::move(handler); }
    // Its answer, which the view sets to false before the call, is taken first.
    void setHostDragOverHandler(DragOverHandler handler) { hostDragOver_ = std::move(handler); }
    void setHostDragDropHandler(DragDropHandler handler) { hostDragDrop_ = std::move(handler); }

protected:
    // Runs the drag of dragSourceNode() once the pointer has gone the threshold. QDrag::exec
    // blocks until the drop, so a test replaces this step.
    virtual void startNodeDrag();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // The look of a tree view of the desktop this program was first written for: dotted lines
    // from each node to its parent and between the top-level nodes, and the selection shown
    // only while the view has the keyboard focus.
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The node of this view's model that `index` stands for, or none.
    DirectoryNode* liveNode(const QModelIndex& index) const;
    // CopySubtree's work: the root of the copy, or none when refused.
    DirectoryNode* copySubtree(const QModelIndex& node, const QModelIndex& parent);
    // Draws the selection in the highlight colours while focused, in the plain ones otherwise.
    void showSelectionHighlight(bool shown);
    // The drop of a drag on the label of `target`: the host's event or the built-in move.
    void dropOnNode(QObject* source, const QModelIndex& target);

    DirectoryModel* model_ = nullptr;
    DirectoryModel* ownModel_ = nullptr;
    QPersistentModelIndex pendingNode_;
    QPersistentModelIndex dragSourceNode_;
    bool dragDropEnabled_ = false;
    bool customDragDrop_ = false;

    bool dragArmed_ = false;
    QPoint pressPosition_;
    // A leave event carries neither, so the view keeps those of the last enter or move.
    QPointer<QObject> dragOverSource_;
    QPoint dragOverPosition_;

    MouseDownHandler hostMouseDown_;
    DragOverHandler hostDragOver_;
    DragDropHandler hostDragDrop_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TDATreeView::HitFlags)

// The MIME type of a node drag; the dragged node itself is dragSourceNode().
inline constexpr char kNodeDragMimeType[] = "application/x-kalepo-outline-node";

} // namespace kalepo
