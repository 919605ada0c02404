// The pair on disk and the window's tree: saves that never write over another program's save
// unseen, and loading such a save again at once while the window has nothing of its own to lose.

#include "mainwindow/tform1.h"
#include "platform/path_text.h"

#include "directory/directory_error.h"
#include "directory/folder_lock.h"
#include "directory/outline_zero_byte.h"
#include "directory/pair_holds_tree.h"
#include "directory/side_pair_name.h"
#include "directory/stamped_pair.h"
#include "mainwindow/outline_view_state.h"
#include "mainwindow/pair_watcher.h"
#include "mainwindow/stamp_completer.h"
#include "mainwindow/undo_stack.h"
#include "mainwindow/window_changes.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

namespace kalepo {

namespace {

constexpr int kCompleteStampDelayMs = 1000;

QString ReloadedText() {
    return QStringLiteral("Répertoire rechargé : modifié par un autre programme");
}

QString ChangedElsewhereText() {
    return QStringLiteral("Le fichier a aussi été modifié par un autre programme");
}

QString KeptBesideText(const QString& path) {
    return QStringLiteral("Version de Kalepo enregistrée sous %1").arg(QFileInfo(path).fileName());
}

QString FormerFilesKeptText(const std::string& path) {
    return QStringLiteral("Fichiers précédents conservés sous %1")
        .arg(QFileInfo(PathText(path)).fileName());
}

QString ReloadFailedText(const char* reason) {
    return QStringLiteral("Rechargement impossible : %1").arg(QString::fromUtf8(reason));
}

QString ReadInPartText(const QString& path, const ZeroByteEnd& end) {
    return QStringLiteral("Lu en partie : ") +
           QString::fromStdString(ZeroByteEndText(QFileInfo(path).fileName().toStdString(), end));
}

} // namespace

void TForm1::connectPair() {
    changes_ = new WindowChanges(*model_, this);
    pairWatcher_ = new PairWatcher(this);
    stampCompleter_ = new StampCompleter(
        [this](const QString& path, const PairStamp& before, const PairStamp& after) {
            // Only where nothing moved on meanwhile: another load or save has its own stamp.
            if (path == CurrentFile && stamp_ == before)
                stamp_ = after;
        },
        this);
    connect(pairWatcher_, &PairWatcher::mayHaveChanged, this, &TForm1::PairMayHaveChanged);
}

bool TForm1::ChangedInWindow() const {
    return changes_->changed();
}

void TForm1::pairInStep(const QString& path, const PairStamp& stamp) {
    stamp_ = stamp;
    changes_->clear();
    undo_->markSavePoint();
    pairWatcher_->watch(path);
    if (!stamp_.contentKnown && !path.isEmpty()) {
        // The load left the pair's bytes out of its stamp to open at full speed; they are read
        // once the window has shown itself, away from its thread, so that a sync tool putting
        // back the same bytes later is not taken for a change.
        QTimer::singleShot(kCompleteStampDelayMs, this, [this, path] {
            if (path == CurrentFile && !stamp_.contentKnown)
                stampCompleter_->complete(path, stamp_);
        });
    }
}

void TForm1::notePairRead(const LoadedPair& loaded) {
    keepBeforeWriting_ = loaded.unread.has_value();
    if (loaded.unread)
        setStatusPanelText(0, ReadInPartText(CurrentFile, *loaded.unread));
}

std::optional<PairStamp> TForm1::writeOverPair(const PairStamp* expected) {
    const std::string path = PathBytes(CurrentFile);
    if (!keepBeforeWriting_) {
        if (expected)
            return SaveIfUnchanged(model_->tree(), path, *expected);
        return SaveAndStamp(model_->tree(), path);
    }
    const std::optional<KeptAndSaved> done = KeepThenSave(model_->tree(), path, expected);
    if (!done)
        return std::nullopt;
    keepBeforeWriting_ = false;
    setStatusPanelText(0, FormerFilesKeptText(done->keptAs));
    return done->stamp;
}

bool TForm1::SavePair(SaveOccasion occasion) {
    const std::string path = PathBytes(CurrentFile);
    PairCheck check;
    try {
        check = CheckPair(stamp_, path);
    } catch (const DirectoryError&) {
        // Only a folder held for longer than anyone waits stops the look: the save it was for
        // is what failed.
        throw DirectoryError(FolderBusyText(PairFolder(path), LockPurpose::Saving));
    }
    // A pair that is gone holds nobody's work, and the window holds all of it: it is written
    // again, as a tree changed in the window would be. So is a pair that another program left
    // unreadable (one file of it removed, emptied or cut short): the window holds the only whole
    // copy, and what was left of the files is kept beside it first.
    const bool gone = !check.now.outline.exists && !check.now.records.exists;
    const bool unreadable = check.changed && !gone && !PairReadsWhole(path);
    if (unreadable)
        keepBeforeWriting_ = true;
    const bool changedOnDisk = check.changed && !gone && !unreadable;
    switch (StepFor(changedOnDisk, ChangedInWindow() || gone || unreadable, occasion)) {
    case SaveStep::Skip:
        if (check.changed)
            return true; // the other program's version stays
        stamp_ = check.now;
        // Nothing to write where both files already hold what a save would write; a pair in
        // another form (written by hand, by another program) is written in ours, as always.
        if (PairHoldsTree(model_->tree(), path, check.now))
            return true;
        if (const auto saved = writeOverPair(&check.now))
            pairInStep(CurrentFile, *saved);
        return true;
    case SaveStep::Write:
        if (const auto saved = writeOverPair(&check.now)) {
            pairInStep(CurrentFile, *saved);
            return true;
        }
        // Another program saved between the look and the save: decide again on what it left.
        return SavePair(occasion);
    case SaveStep::KeepBoth:
        keepBothVersions();
        return true;
    case SaveStep::Ask:
        break;
    }
    switch (AskAboutChangedPair(CurrentFile)) {
    case ChangedPairChoice::Overwrite:
        pairInStep(CurrentFile, *writeOverPair(nullptr));
        return true;
    case ChangedPairChoice::KeepBoth:
        keepBothVersions();
        return true;
    case ChangedPairChoice::Back:
        break;
    }
    return false;
}

void TForm1::keepBothVersions() {
    // The window's version becomes a pair of its own beside the other program's, and the window
    // goes on with it: what is on screen is what that pair holds.
    const QString side =
        PathText(SidePairPath(PathBytes(CurrentFile), LocalTimeNow()));
    const PairStamp stamp = SaveAndStamp(model_->tree(), PathBytes(side));
    CurrentFile = side;
    setCaptionFor(CurrentFile);
    keepBeforeWriting_ = false;
    pairInStep(CurrentFile, stamp);
    setStatusPanelText(0, KeptBesideText(side));
}

bool TForm1::busyForReload() const {
    // Never under a command's feet: not while a box or a dialog is open (a command is waiting
    // for it), a title is edited in place, a button of the mouse is down (a drag), a print job
    // runs, or fields are being edited or an entry created.
    const QWidget* focus = QApplication::focusWidget();
    const bool editingInPlace = focus && focus != ui.treev && ui.treev->isAncestorOf(focus);
    return QApplication::activeModalWidget() != nullptr || editingInPlace ||
           QGuiApplication::mouseButtons() != Qt::NoButton || printing_ || PendingChanges() ||
           titleEditable() || ui.b_enr->isVisibleTo(this);
}

void TForm1::PairMayHaveChanged() {
    if (CurrentFile.isEmpty())
        return;
    if (busyForReload()) {
        pairWatcher_->retryLater();
        return;
    }
    PairCheck check;
    try {
        check = CheckPair(stamp_, PathBytes(CurrentFile));
    } catch (const DirectoryError&) {
        pairWatcher_->retryLater(); // a save holds the folder: look again when it is done
        return;
    }
    if (!check.changed) {
        stamp_ = check.now;
        return;
    }
    if (ChangedInWindow()) {
        // Nothing is loaded over the user's changes; the next save asks what to do.
        setStatusPanelText(0, ChangedElsewhereText());
        return;
    }
    reloadPair();
}

void TForm1::reloadPair() {
    LoadedPair loaded;
    try {
        loaded = LoadAndStamp(PathBytes(CurrentFile));
    } catch (const DirectoryError& error) {
        // Caught half-way (a sync tool writing one file, then the other), or gone: the window
        // keeps what it shows, says so, and the next change of the folder brings another look.
        setStatusPanelText(0, ReloadFailedText(error.what()));
        return;
    }
    const OutlineViewState view = CaptureViewState(*ui.treev, *model_);
    model_->replaceTree(std::move(loaded.tree));
    RestoreViewState(*ui.treev, *model_, view);
    showItemCount();
    pairInStep(CurrentFile, loaded.stamp);
    setStatusPanelText(0, ReloadedText());
    notePairRead(loaded);
}

} // namespace kalepo
