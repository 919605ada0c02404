#pragma once
// The hits of the search in the entries as the box lists them: one row per entry, its title
// path, the first field that holds the text and that field's text with the match marked. Rows
// hold only the node and its fields; their texts are made when a row is shown, so that a
// search that finds a whole directory costs no more than the rows on screen.

#include "directory/entry_search.h"

#include <QAbstractTableModel>
#include <QString>

#include <optional>
#include <vector>

namespace kalepo {

// A field's text as one row shows it: control characters made spaces, and a long text cut
// around its match so that the match is in sight. `start` and `length` place the match in
// `text` (a length of 0 when there is none).
struct ShownValue {
    QString text;
    int start = 0;
    int length = 0;
};
ShownValue ShowValue(std::string_view bytes, std::optional<MatchSpan> match);

class EntryHitsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { PathColumn, FieldColumn, ValueColumn, kColumnCount };
    // The match's place in the shown value (ValueColumn): a QPoint of start and length.
    static constexpr int kMatchRole = Qt::UserRole + 1;

    explicit EntryHitsModel(QObject* parent = nullptr);

    // No rows; the hits to come are marked with `matcher`.
    void reset(const EntryMatcher& matcher);
    void append(std::vector<EntryHit>&& hits);
    const EntryHit& hit(int row) const { return hits_[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<EntryHit> hits_;
    EntryMatcher matcher_{""};
};

} // namespace kalepo
