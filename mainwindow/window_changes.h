#pragma once
// Whether the directory on screen was changed in the window since it was loaded or saved: what
// decides whether a pair changed by another program may simply be loaded again, and whether an
// automatic save has anything to write.

#include <QObject>

namespace kalepo {

class DirectoryModel;

class WindowChanges : public QObject {
    Q_OBJECT
public:
    // Every change of the tree's nodes goes through the model: added, deleted, moved, renamed
    // and sorted nodes mark a change by themselves. A load or a clearing (a model reset) is not
    // one. After each step of the window's undo (undo_stack.h) the window sets the mark again
    // from the steps: an undo back to the last load or save clears it.
    explicit WindowChanges(DirectoryModel& model, QObject* parent = nullptr);

    // A change the model does not see: an entry's fields stored into its record.
    void mark() { changed_ = true; }
    // The tree on screen is the pair on disk again (loaded, saved, or a new empty directory).
    void clear() { changed_ = false; }
    bool changed() const { return changed_; }

private:
    bool changed_ = false;
};

} // namespace kalepo
