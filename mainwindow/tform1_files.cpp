// File commands and closing: load, save, save as, start anew, quit, and what the window does
// when it closes or the desktop session ends.

#include "mainwindow/tform1.h"
#include "platform/path_text.h"

#include "directory/directory_error.h"
#include "directory/directory_file.h"
#include "directory/stamped_pair.h"
#include "mainwindow/undo_stack.h"
#include "mainwindow/window_changes.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSessionManager>

#include <new>

namespace kalepo {

void TForm1::connectCommands(std::initializer_list<std::pair<QAction*, Command>> commands) {
    for (const auto& [item, command] : commands) {
        connect(item, &QAction::triggered, this,
                [this, command] { RunCommand([this, command] { (this->*command)(); }); });
    }
}

void TForm1::connectFileCommands() {
    connectCommands({
        {ui.Charger1, &TForm1::Charger1Click},
        {ui.Sauver1, &TForm1::Sauver1Click},
        {ui.Sauversous1, &TForm1::Sauversous1Click},
        {ui.Nouveau1, &TForm1::Nouveau1Click},
    });
    connect(ui.Quitter1, &QAction::triggered, this, &TForm1::Quitter1Click);
    connectPair();
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TForm1::SessionEnding);
}

bool TForm1::RunCommand(const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const DirectoryError& error) {
        ShowError(error.what());
    } catch (const CommandError& error) {
        ShowError(error.text);
    } catch (const std::bad_alloc&) {
        // Every command takes its memory before it changes anything it keeps, so running out
        // ends the command and the program goes on with what it had.
        ShowError(QString::fromUtf8(kOutOfMemory.data(), kOutOfMemory.size()));
    }
    return false;
}

bool TForm1::AutomaticSave() {
    if (!CurrentFile.isEmpty())
        return SavePair(SaveOccasion::Automatic);
    if (model_->tree().EntryCount() > 0)
        Sauversous1Click();
    return true;
}

void TForm1::Sauver1Click() {
    // A directory without a name yet is saved under one chosen by the user.
    if (CurrentFile.isEmpty()) {
        Sauversous1Click();
        return;
    }
    SavePair(SaveOccasion::Command);
}

void TForm1::Sauversous1Click() {
    if (!CurrentFile.isEmpty())
        SaveDialog1.fileName = QFileInfo(CurrentFile).fileName();
    const std::optional<QString> chosen = Dialogs().saveFile(SaveDialog1);
    if (!chosen)
        return;
    SaveDialog1.fileName = QFileInfo(*chosen).fileName();
    CurrentFile = *chosen;
    setCaptionFor(CurrentFile);
    // The user chose this name, and was asked before an existing pair is replaced. Until the save
    // is done, the tree is not what that pair holds, and no undo makes it so.
    changes_->mark();
    undo_->forgetSavePoint();
    keepBeforeWriting_ = false;
    pairInStep(CurrentFile, SaveAndStamp(model_->tree(), PathBytes(CurrentFile)));
}

void TForm1::Charger1Click() {
    LoadDirectoryChosenBy([this] { return Dialogs().openFile(OpenDialog1); });
}

void TForm1::OpenDirectoryFile(const QString& path) {
    // A file handed over by another copy of the program comes without a click that would have
    // ended a title edited in place: it ends as Return ends it, and is kept.
    finishTitleEditInPlace();
    LoadDirectoryChosenBy([&path] { return std::optional<QString>(path); });
}

void TForm1::LoadDirectoryChosenBy(const std::function<std::optional<QString>()>& choose) {
    // A sync holds the pair's folder and will load what it brings: the directory on screen
    // cannot be saved and left meanwhile ("&Charger" is greyed; a file handed over lands here).
    if (SyncInProgress())
        throw CommandError(QStringLiteral(
            "Une synchronisation est en cours : réessayez quand elle sera terminée"));
    if (!AbandonPendingChanges())
        return;
    raz2();
    if (!AutomaticSave())
        return;
    const std::optional<QString> chosen = choose();
    if (!chosen)
        return;
    OpenDialog1.fileName = QFileInfo(*chosen).fileName();
    // The directory is read whole before anything changes: a failed load leaves the former
    // directory, its name, the caption and "&Sauver" as they were.
    LoadedPair loaded = LoadAndStamp(PathBytes(*chosen));
    CurrentFile = *chosen;
    setCaptionFor(CurrentFile);
    model_->replaceTree(std::move(loaded.tree));
    pairInStep(CurrentFile, loaded.stamp);
    notePairRead(loaded);
    showItemCount();
    ui.Sauver1->setEnabled(true);
    syncAfterLoad();
}

void TForm1::finishTitleEditInPlace() {
    auto* editor = ui.treev->findChild<QLineEdit*>(QStringLiteral("titleEditor"));
    if (!editor || !editor->isVisible())
        return;
    QAbstractItemDelegate* delegate = ui.treev->itemDelegate();
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TForm1::Nouveau1Click() {
    if (!AbandonPendingChanges())
        return;
    raz2();
    if (Dialogs().question(MessageKind::Confirmation,
                           QStringLiteral("Commencer un nouveau fichier ?")) == Answer::No)
        return;
    if (!AutomaticSave())
        return;
    model_->clearDirectory();
    CurrentFile.clear();
    keepBeforeWriting_ = false;
    pairInStep(CurrentFile, PairStamp{});
    setWindowTitle(QStringLiteral("Kalepo"));
    showItemCount();
}

void TForm1::Quitter1Click() {
    close();
}

bool TForm1::FormClose() {
    if (ui.b_enr->isVisibleTo(this)) {
        Dialogs().notice(MessageKind::Information,
                         QStringLiteral("Enregistrer les données avent de quitter"));
        return false;
    }
    if (ui.BitBtn1->isEnabled() &&
        Dialogs().question(MessageKind::Confirmation,
                           QStringLiteral("Abandonner la création en cours ???")) == Answer::No)
        return false;
    if (Dialogs().question(MessageKind::Confirmation, QStringLiteral("Quitter Kalepo ???")) ==
        Answer::No)
        return false;
    finishSyncForClose();
    bool back = false;
    const bool done = RunCommand([this, &back] {
        back = !AutomaticSave();
        if (!back) {
            syncAtClose();
            WriteSettings();
        }
    });
    if (!done || back)
        return false; // the window stays open, so the user can mend the cause and close again
    if (model_->tree().EntryCount() > 0)
        model_->clearDirectory();
    return true;
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

void TForm1::SessionEnding(QSessionManager& session) {
    KeepDirectoryAtSessionEnd([&session] { return session.allowsInteraction(); });
    session.release();
}

void TForm1::KeepDirectoryAtSessionEnd(const std::function<bool()>& mayShowWindows) {
    // The desktop is logging out or shutting down: the directory is kept without questions. Only
    // a directory without a name needs a window, the save dialog, when the session grants one.
    bool mayShow = false;
    finishSyncForClose();
    try {
        if (!CurrentFile.isEmpty()) {
            SavePair(SaveOccasion::SessionEnd);
        } else if (model_->tree().EntryCount() > 0) {
            mayShow = mayShowWindows();
            if (mayShow)
                Sauversous1Click();
        }
        WriteSettings();
    } catch (const DirectoryError& error) {
        if (mayShow || mayShowWindows())
            ShowError(error.what());
    } catch (const CommandError& error) {
        if (mayShow || mayShowWindows())
            ShowError(error.text);
    }
}

} // namespace kalepo
