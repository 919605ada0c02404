#pragma once
// "Rechercher dans les fiches…": a box with one text field that lists, as the user types, every
// entry whose title or any field holds the text (directory/entry_search.h). Enter takes the
// first hit or the one chosen with the arrow keys, a double click the one clicked; the box then
// closes and hands the entry to the window, which shows it as a find hit.
//
// Typing never waits for the search: it runs on the window's thread in slices of entries
// between which every keystroke is handled, each slice's hits are listed at once, and a new
// text starts the search over. The tree cannot change under a slice: the box is modal, and a
// change made all the same (a directory that another program saved, reloaded) drops the hits
// before any of their nodes can go and starts the search over.

#include "directory/entry_search.h"

#include <QDialog>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QTimer;
class QTreeView;

namespace kalepo {

class DirectoryModel;
class EntryHitsModel;

class EntrySearchDialog : public QDialog {
    Q_OBJECT
public:
    // Entries tested in one slice: a few milliseconds on an ordinary machine.
    static constexpr std::size_t kSliceEntries = 20000;
    static constexpr int kMaxTextLength = 255;

    EntrySearchDialog(DirectoryModel& directory, QWidget* parent = nullptr);
    ~EntrySearchDialog() override;

    // Shows the box on the text it kept, selected so that typing replaces it, and searches
    // afresh with the country's way of writing numbers.
    void openWith(const DiallingPlan& plan);

    QString text() const;
    // Whether the search has tested every entry.
    bool searchFinished() const;

signals:
    void entryChosen(const kalepo::DirectoryNode* node);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void restart();
    void dropHits();
    void runSlice();
    // Takes the hit of `row` (the first when none is chosen), searching on until there is one.
    void takeHit(int row);
    void showCount();

    DirectoryModel& directory_;
    DiallingPlan plan_;
    QLineEdit* text_;
    QTreeView* hits_;
    QLabel* count_;
    EntryHitsModel* model_;
    QTimer* slices_;
    std::optional<EntrySearch> search_;
};

} // namespace kalepo
