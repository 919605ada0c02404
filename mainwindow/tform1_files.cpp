// File commands and closing: load, save, save as, start anew, quit, and what the window does
// when it closes or the desktop session ends.

#include "mainwindow/tform1.h"

#include "directory/directory_error.h"
#include "directory/directory_file.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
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

void TForm1::AutomaticSave() {
    if (!CurrentFile.isEmpty())
        Sauver1Click();
    else if (model_->tree().EntryCount() > 0)
        Sauversous1Click();
}

void TForm1::Sauver1Click() {
    // A directory without a name yet is saved under one chosen by the user.
    if (CurrentFile.isEmpty()) {
        Sauversous1Click();
        return;
    }
    SaveDirectory(model_->tree(), CurrentFile.toStdString());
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
    SaveDirectory(model_->tree(), CurrentFile.toStdString());
}

void TForm1::Charger1Click() {
    LoadDirectoryChosenBy([this] { return Dialogs().openFile(OpenDialog1); });
}

void TForm1::OpenDirectoryFile(const QString& path) {
    LoadDirectoryChosenBy([&path] { return std::optional<QString>(path); });
}

void TForm1::LoadDirectoryChosenBy(const std::function<std::optional<QString>()>& choose) {
    if (!AbandonPendingChanges())
        return;
    raz2();
    AutomaticSave();
    const std::optional<QString> chosen = choose();
    if (!chosen)
        return;
    OpenDialog1.fileName = QFileInfo(*chosen).fileName();
    // The directory is read whole before anything changes: a failed load leaves the former
    // directory, its name, the caption and "&Sauver" as they were.
    DirectoryTree loaded = LoadDirectory(chosen->toStdString());
    CurrentFile = *chosen;
    setCaptionFor(CurrentFile);
    model_->replaceTree(std::move(loaded));
    showItemCount();
    ui.Sauver1->setEnabled(true);
}

void TForm1::Nouveau1Click() {
    if (!AbandonPendingChanges())
        return;
    raz2();
    if (Dialogs().question(MessageKind::Confirmation,
                           QStringLiteral("Commencer un nouveau fichier ?")) == Answer::No)
        return;
    AutomaticSave();
    model_->clearDirectory();
    CurrentFile.clear();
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
    const bool done = RunCommand([this] {
        AutomaticSave();
        WriteSettings();
    });
    if (!done)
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
    try {
        if (!CurrentFile.isEmpty()) {
            Sauver1Click();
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
