#pragma once
// The keys that repeat a search from the tree: each hit gives the tree the focus, so the next
// step must be reachable from there without the mouse. F3 repeats "Suivant" whenever the find
// dialog holds a text; Enter only while the dialog is open, so that it keeps no other meaning
// for the tree once the user is done searching.

#include <QObject>

namespace kalepo {

class FindDialog;

class FindKeys : public QObject {
    Q_OBJECT
public:
    // Watches `tree` for the keys, as long as both live.
    FindKeys(QObject* tree, const FindDialog* dialog);

signals:
    void findNext();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const FindDialog* dialog_;
};

} // namespace kalepo
