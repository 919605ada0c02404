/*
 * Builds the search box's rows lazily: the model stores only the hits, each a node and its matched
 * fields, and data() makes the path, the field label and the cut value text on each request,
 * asking the kept matcher again where the match lies. reset swaps the matcher and empties the
 * rows; append adds each batch at the end, so rows already shown keep their numbers.
 */
#include "mainwindow/entry_hits_model.h"

#include "platform/code_page_text.h"

#include <QPoint>

#include <algorithm>

namespace kalepo {

namespace {

// What a row shows of one text at most: a title written elsewhere may be of any length.
constexpr std::size_t kShownLength = 160;
// How much of the text before the match stays in sight when the text is cut.
constexpr std::size_t kBeforeMatch = 24;

// Code-page bytes become text with every control character (tabs, line breaks) turned into a
// space, so a row stays one line.
QString OneLine(std::string_view bytes) {
    QString text = FromCodePage(bytes);
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return text;
}

// Joins the titles from TitlePath with " > ", each cut to kShownLength bytes before conversion.
QString PathOf(const DirectoryNode& node) {
    QString path;
    for (const std::string_view title : TitlePath(node)) {
        if (!path.isEmpty())
            path += QStringLiteral(" > ");
        path += OneLine(title.substr(0, kShownLength));
    }
    return path;
}

} // namespace

ShownValue ShowValue(std::string_view bytes, std::optional<MatchSpan> match) {
    // One code-page byte is one character, so the match's bytes are its characters.
    std::size_t from = 0;
    // The window moves only for a long text whose match starts past kBeforeMatch, and never past
    // the last kShownLength bytes: for 500 bytes with a match at 400, from = min(376, 340) = 340,
    // showing bytes 340 to 499.
    if (match && match->start > kBeforeMatch && bytes.size() > kShownLength)
        from = std::min(match->start - kBeforeMatch,
                        bytes.size() - std::min(bytes.size(), kShownLength));
    const std::string_view shown = bytes.substr(from, kShownLength);
    ShownValue value;
    value.text = OneLine(shown);
    if (from > 0)
        value.text.prepend(QChar(0x2026)); // …
    if (from + shown.size() < bytes.size())
        value.text.append(QChar(0x2026));
    if (match) {
        const std::size_t start = match->start - from;
        // A match running past the cut is marked only up to it; the leading ellipsis shifts the
        // start by one character (61 in the example above).
        const std::size_t end = std::min(match->start + match->length - from, shown.size());
        value.start = static_cast<int>(start) + (from > 0 ? 1 : 0);
        value.length = end > start ? static_cast<int>(end - start) : 0;
    }
    return value;
}

EntryHitsModel::EntryHitsModel(QObject* parent) : QAbstractTableModel(parent) {}

void EntryHitsModel::reset(const EntryMatcher& matcher) {
    beginResetModel();
    hits_.clear();
    // shrink_to_fit also gives back the memory of a large earlier result, not just its rows.
    hits_.shrink_to_fit();
    matcher_ = matcher;
    endResetModel();
}

void EntryHitsModel::append(std::vector<EntryHit>&& hits) {
    if (hits.empty())
        return;
    const int first = static_cast<int>(hits_.size());
    beginInsertRows({}, first, first + static_cast<int>(hits.size()) - 1);
    hits_.insert(hits_.end(), hits.begin(), hits.end());
    endInsertRows();
}

int EntryHitsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(hits_.size());
}

int EntryHitsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant EntryHitsModel::data(const QModelIndex& index, int role) const {
    // Rows come from hits_ alone and their node pointers are dereferenced here, so the hits must
    // be dropped before any of their nodes goes.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role != Qt::DisplayRole && role != kMatchRole)
        return {};
    const EntryHit& hit = hits_[static_cast<std::size_t>(index.row())];
    const SearchField field = FirstField(hit.fields);
    switch (index.column()) {
    case PathColumn:
        return role == kMatchRole ? QVariant() : QVariant(PathOf(*hit.node));
    case FieldColumn:
        return role == kMatchRole ? QVariant()
                                  : QVariant(QString::fromUtf8(SearchFieldLabel(field)));
    case ValueColumn: {
        const std::string_view text = SearchFieldText(*hit.node, field);
        const ShownValue shown = ShowValue(text, matcher_.find(text));
        if (role == kMatchRole)
            return QPoint(shown.start, shown.length);
        return shown.text;
    }
    default:
        return {};
    }
}

QVariant EntryHitsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case PathColumn:
        return QStringLiteral("Fiche");
    case FieldColumn:
        return QStringLiteral("Champ");
    case ValueColumn:
        return QStringLiteral("Valeur");
    default:
        return {};
    }
}

} // namespace kalepo
