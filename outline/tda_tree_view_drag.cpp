// Dragging a node with the left button and dropping it onto another node.

#include "tda_tree_view.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>

namespace kalepo {

namespace {

// Fixed rather than the platform's start distance: the drag rule is this many pixels.
constexpr int kDragThreshold = 5;

} // namespace

void TDATreeView::mousePressEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    const Qt::MouseButton button = event->button();
    if (button == Qt::LeftButton) {
        // Taken before the base class's press, which may scroll the pressed row into view.
        dragSourceNode_ = QPersistentModelIndex(nodeAt(position));
        dragArmed_ = dragDropEnabled_ && dragSourceNode_.isValid();
        pressPosition_ = position;
    }
    // A right press only opens the pop-up menu: it must not move the selection, or every
    // command chosen from that menu would act on the right-clicked node instead of the entry
    // on screen.
    if (button != Qt::RightButton)
        QTreeView::mousePressEvent(event);
    if (hostMouseDown_)
        hostMouseDown_(button, event->modifiers(), position);
}

void TDATreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is a press like the first.
    if (event->button() != Qt::RightButton) {
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    if (hostMouseDown_)
        hostMouseDown_(event->button(), event->modifiers(), event->position().toPoint());
}

void TDATreeView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragArmed_) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    if (!(event->buttons() & Qt::LeftButton)) {
        dragArmed_ = false;
        QTreeView::mouseMoveEvent(event);
        return;
    }
    // Within the threshold the pointer is still "on" the pressed node: the base class must
    // not drag-select other rows meanwhile.
    const QPoint moved = event->position().toPoint() - pressPosition_;
    if (std::max(std::abs(moved.x()), std::abs(moved.y())) < kDragThreshold)
        return;
    dragArmed_ = false;
    if (!dragSourceNode_.isValid())
        return;
    startNodeDrag();
    // The drag swallowed the release that would have ended the base class's press.
    setState(NoState);
}

void TDATreeView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton)
        return; // its press went nowhere either: the base class would select on release
    dragArmed_ = false;
    QTreeView::mouseReleaseEvent(event);
}

void TDATreeView::startNodeDrag() {
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kNodeDragMimeType), QByteArray());
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

void TDATreeView::dragEnterEvent(QDragEnterEvent* event) {
    const QPoint position = event->position().toPoint();
    dragOverSource_ = event->source();
    dragOverPosition_ = position;
    bool accept = false;
    HandleDragOver(event->source(), position, DragState::Enter, accept);
    // Taken whatever the answer, so that the moves keep coming: the answer may differ from
    // point to point, and the move that follows every enter gives it.
    event->acceptProposedAction();
}

void TDATreeView::dragMoveEvent(QDragMoveEvent* event) {
    const QPoint position = event->position().toPoint();
    dragOverSource_ = event->source();
    dragOverPosition_ = position;
    bool accept = false;
    HandleDragOver(event->source(), position, DragState::Move, accept);
    if (accept)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDATreeView::dragLeaveEvent(QDragLeaveEvent* event) {
    bool accept = false;
    HandleDragOver(dragOverSource_, dragOverPosition_, DragState::Leave, accept);
    dragOverSource_ = nullptr;
    event->accept();
}

void TDATreeView::dropEvent(QDropEvent* event) {
    HandleDragDrop(event->source(), event->position().toPoint());
    event->acceptProposedAction();
}

void TDATreeView::HandleDragOver(QObject* source, QPoint position, DragState state, bool& accept) {
    bool hostAnswer = false;
    if (hostDragOver_)
        hostDragOver_(source, position, state, hostAnswer);
    accept = hostAnswer || (dragDropEnabled_ && qobject_cast<QTreeView*>(source) != nullptr);
}

void TDATreeView::HandleDragDrop(QObject* source, QPoint position) {
    if (qobject_cast<QTreeView*>(source)) {
        const QModelIndex target = nodeAt(position);
        if (target.isValid() && (HitTest(position) & (OnItem | OnIcon | OnLabel)))
            dropOnNode(source, target);
    }
    if (hostDragDrop_)
        hostDragDrop_(source, position);
}

void TDATreeView::dropOnNode(QObject* source, const QModelIndex& target) {
    // Only a drag of this view carries one of its nodes: after a drag from another view,
    // dragSourceNode() is whatever the last press here left, not what was dragged.
    DirectoryNode* dragged = source == this ? liveNode(dragSourceNode_) : nullptr;
    DirectoryNode* destination = liveNode(target);
    if (!dragged || !destination)
        return;
    if (customDragDrop_ && OnDragNodeEvent) {
        OnDragNodeEvent(this, dragged, destination);
        return;
    }
    // Refused before the cut, so that a refused drop leaves a host's mark in place.
    if (destination == dragged || dragged->isAncestorOf(destination))
        return;
    CutNode(dragSourceNode_);
    PasteNode(target);
}

} // namespace kalepo
