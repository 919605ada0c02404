/*
 * Runs the entry search incrementally: each text change builds an EntryMatcher with the dialling
 * plan and starts an EntrySearch, and a zero-interval timer runs one slice per event-loop turn,
 * appending that slice's hits to the model. The key filter on the field routes Enter and arrows to
 * the hit list. Any change to the directory model drops the hits before it happens and, if the box
 * is shown, restarts afterwards; hiding drops them too.
 */
#include "mainwindow/entry_search_dialog.h"

#include "mainwindow/code_page_validator.h"
#include "mainwindow/entry_hits_model.h"
#include "mainwindow/marked_match_delegate.h"
#include "outline/directory_model.h"
#include "platform/code_page_text.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace kalepo {

EntrySearchDialog::EntrySearchDialog(DirectoryModel& directory, QWidget* parent)
    : QDialog(parent), directory_(directory) {
    setObjectName(QStringLiteral("EntrySearchDialog"));
    setWindowTitle(QStringLiteral("Rechercher dans les fiches"));
    // The hits point into the tree: nothing else of the window may change it meanwhile.
    setModal(true);

    auto* label = new QLabel(QStringLiteral("&Texte ou numéro :"), this);
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("searchText"));
    text_->setMaxLength(kMaxTextLength);
    // The entries hold only code-page characters: any other could never be found.
    text_->setValidator(new CodePageValidator(CodePageValidator::Field::Entry, text_));
    label->setBuddy(text_);

    model_ = new EntryHitsModel(this);
    hits_ = new QTreeView(this);
    hits_->setObjectName(QStringLiteral("searchHits"));
    hits_->setModel(model_);
    hits_->setRootIsDecorated(false);
    hits_->setItemsExpandable(false);
    // Every row is one line: the view need not measure the rows it does not show.
    hits_->setUniformRowHeights(true);
    hits_->setAllColumnsShowFocus(true);
    hits_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    hits_->setSelectionBehavior(QAbstractItemView::SelectRows);
    hits_->setSelectionMode(QAbstractItemView::SingleSelection);
    hits_->setItemDelegateForColumn(EntryHitsModel::ValueColumn, new MarkedMatchDelegate(hits_));
    hits_->header()->setStretchLastSection(true);
    hits_->header()->resizeSection(EntryHitsModel::PathColumn, 220);
    hits_->header()->resizeSection(EntryHitsModel::FieldColumn, 90);

    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("searchCount"));

    slices_ = new QTimer(this);
    // An interval of 0 fires once the pending events are handled, so keystrokes are processed
    // between slices.
    slices_->setInterval(0);
    connect(slices_, &QTimer::timeout, this, &EntrySearchDialog::runSlice);
    // Each keystroke stops the search under way, clears its hits and starts over on the new text.
    connect(text_, &QLineEdit::textChanged, this, &EntrySearchDialog::restart);
    connect(hits_, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { takeHit(index.row()); });
    // The field and the list both pass their keys through eventFilter, so Enter and the arrows act
    // alike wherever the focus is.
    text_->installEventFilter(this);
    hits_->installEventFilter(this);

    // A change of the tree: the hits go before any node of theirs can, and the search starts
    // over on the tree as it is now.
    auto drop = [this] { dropHits(); };
    // Restarting only when shown: a hidden box holds no hits, and openWith searches afresh anyway.
    auto again = [this] {
        if (isVisible())
            restart();
    };
    // The AboutToBe signals come before the model changes, so hits_ never holds a node already
    // gone; dataChanged and rowsInserted also restart, so an edited title or a new entry is found.
    connect(&directory_, &QAbstractItemModel::modelAboutToBeReset, this, drop);
    connect(&directory_, &QAbstractItemModel::rowsAboutToBeRemoved, this, drop);
    connect(&directory_, &QAbstractItemModel::rowsAboutToBeMoved, this, drop);
    connect(&directory_, &QAbstractItemModel::layoutAboutToBeChanged, this, drop);
    connect(&directory_, &QAbstractItemModel::modelReset, this, again);
    connect(&directory_, &QAbstractItemModel::rowsRemoved, this, again);
    connect(&directory_, &QAbstractItemModel::rowsMoved, this, again);
    connect(&directory_, &QAbstractItemModel::layoutChanged, this, again);
    connect(&directory_, &QAbstractItemModel::rowsInserted, this, again);
    connect(&directory_, &QAbstractItemModel::dataChanged, this, again);

    auto* textRow = new QHBoxLayout;
    textRow->addWidget(label);
    textRow->addWidget(text_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(textRow);
    layout->addWidget(hits_, 1);
    layout->addWidget(count_);
    resize(640, 420);
}

EntrySearchDialog::~EntrySearchDialog() = default;

void EntrySearchDialog::openWith(const DiallingPlan& plan) {
    plan_ = plan;
    show();
    raise();
    activateWindow();
    text_->setFocus(Qt::OtherFocusReason);
    text_->selectAll();
    // Searches after show: hideEvent dropped the previous hits, and plan_ may differ from the last
    // search's.
    restart();
}

QString EntrySearchDialog::text() const {
    return text_->text();
}

bool EntrySearchDialog::searchFinished() const {
    return !search_ || search_->finished();
}

void EntrySearchDialog::dropHits() {
    slices_->stop();
    search_.reset();
    model_->reset(EntryMatcher(""));
    showCount();
}

void EntrySearchDialog::restart() {
    slices_->stop();
    search_.reset();
    // Text the code page cannot hold turns into the empty string; the validator keeps such text
    // out of the field.
    const EntryMatcher matcher(ToCodePage(text_->text()).value_or(std::string()), plan_);
    model_->reset(matcher);
    if (!matcher.empty()) {
        search_.emplace(directory_.tree(), matcher);
        slices_->start();
    }
    showCount();
}

void EntrySearchDialog::runSlice() {
    // A timeout already queued can arrive after the search ended or was dropped; it then only
    // stops the timer.
    if (!search_ || search_->finished()) {
        slices_->stop();
        return;
    }
    std::vector<EntryHit> found;
    search_->step(kSliceEntries, [&found](const EntryHit& hit) { found.push_back(hit); });
    model_->append(std::move(found));
    // The first hit stands chosen, so that Enter takes it and the arrows start from it.
    if (!hits_->currentIndex().isValid() && model_->rowCount() > 0)
        hits_->setCurrentIndex(model_->index(0, 0));
    if (search_->finished())
        slices_->stop();
    showCount();
}

void EntrySearchDialog::takeHit(int row) {
    // An invalid row (-1 when nothing is current) means the first hit; slices then run at once
    // until one appears or the search ends.
    if (row < 0 || row >= model_->rowCount()) {
        // Enter typed before the slices reached a hit still means the first one.
        while (model_->rowCount() == 0 && !searchFinished())
            runSlice();
        row = 0;
    }
    if (model_->rowCount() == 0)
        return;
    const DirectoryNode* node = model_->hit(row).node;
    // accept() hides the box and hideEvent drops the hits, so the node is read from the model
    // before it.
    accept();
    emit entryChosen(node);
}

void EntrySearchDialog::showCount() {
    const int rows = model_->rowCount();
    QString text;
    // An empty field shows no count at all; while slices remain, the count is marked as partial.
    if (!text_->text().isEmpty()) {
        text = rows == 0   ? QStringLiteral("Aucune fiche")
               : rows == 1 ? QStringLiteral("1 fiche")
                           : QStringLiteral("%1 fiches").arg(rows);
        if (!searchFinished())
            text = QStringLiteral("Recherche en cours… ") + text;
    }
    count_->setText(text);
}

bool EntrySearchDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int rows = model_->rowCount();
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        takeHit(hits_->currentIndex().row());
        return true;
    case Qt::Key_Up:
        step = -1;
        break;
    case Qt::Key_Down:
        step = 1;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // A page is the visible rows less one, row 0's height standing for all rows: a 300-pixel
        // viewport with 20-pixel rows moves 14.
        const int rowHeight = std::max(1, hits_->sizeHintForRow(0));
        const int page = std::max(1, hits_->viewport()->height() / rowHeight - 1);
        step = key->key() == Qt::Key_PageUp ? -page : page;
        break;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
    // The arrows choose among the hits while the typing goes on in the text field.
    if (rows > 0) {
        const int current = hits_->currentIndex().row();
        // With no current row any of these keys lands on the first; otherwise the move is clamped,
        // so PageDown near the end stops on the last row.
        const int row = std::clamp(current < 0 ? 0 : current + step, 0, rows - 1);
        hits_->setCurrentIndex(model_->index(row, 0));
        hits_->scrollTo(model_->index(row, 0));
    }
    return true;
}

void EntrySearchDialog::hideEvent(QHideEvent* event) {
    // Closed, it keeps its text but neither hits nor a search under way.
    dropHits();
    QDialog::hideEvent(event);
}

} // namespace kalepo
