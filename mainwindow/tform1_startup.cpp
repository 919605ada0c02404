// Start-up and settings: the creation step of the window and the settings written at close.

#include "mainwindow/tform1.h"
#include "platform/path_text.h"

#include "directory/directory_error.h"
#include "directory/directory_file.h"
#include "directory/stamped_pair.h"
#include "platform/regional_settings.h"
#include "platform/window_placement.h"

#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace kalepo {

namespace {

constexpr char kLastFileSection[] = "Last File";
constexpr char kComSection[] = "Com";
constexpr char kPosSection[] = "Pos";

} // namespace

QList<std::pair<QAction*, QString>> TForm1::diallingWays() const {
    return {{ui.COM11, QStringLiteral("COM1")},
            {ui.COM21, QStringLiteral("COM2")},
            {ui.COM31, QStringLiteral("COM3")},
            {ui.COM41, QStringLiteral("COM4")},
            {ui.Numroteur1, QStringLiteral("NUM")}};
}

void TForm1::FormCreate(const QString& settingsPath, const QString& programFolder) {
    settings_ = IniProfile(settingsPath);
    setStatusPanelText(2, shortDateText(QDate::currentDate()) + QStringLiteral("     "));
    PastePending = false;
    programFolder_ = programFolder;
    for (QPlainTextEdit* memo : {ui.Memo1, ui.Memo2})
        memo->setStatusTip(QString::number(kMemoMaxLength) + QStringLiteral(" caractères maxi"));
    OpenDialog1.initialFolder = programFolder_;
    SaveDialog1.initialFolder = programFolder_;

    CurrentFile = settings_.readString(kLastFileSection, QStringLiteral("1"));
    const QString port = settings_.readString(kComSection, QStringLiteral("Port"));
    const int top = settings_.readInt(kPosSection, QStringLiteral("top"));
    const int left = settings_.readInt(kPosSection, QStringLiteral("left"));
    const int right = settings_.readInt(kPosSection, QStringLiteral("width"));
    const int bottom = settings_.readInt(kPosSection, QStringLiteral("height"));

    // The sum is taken as a 32-bit integer, wrapping as it always has.
    const auto sum = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(left) + static_cast<std::uint32_t>(top) +
        static_cast<std::uint32_t>(right) + static_cast<std::uint32_t>(bottom));
    if (sum != 0) {
        // The placement is fitted to the screens there are now: a placement left on a screen that
        // is gone is centred, and no stored size can make the window larger than the screen.
        placementRestored_ = setNormalRectangle(*this, left, top, right, bottom);
    }

    if (port.isEmpty()) {
        ui.COM31->setChecked(true);
    } else {
        for (const auto& [item, name] : diallingWays()) {
            if (port == name) // upper and lower case distinct
                item->setChecked(true);
        }
    }

    if (CurrentFile.isEmpty())
        return;
    const QFileInfo last(CurrentFile);
    if (!last.exists() || last.isDir()) {
        CurrentFile.clear();
        Dialogs().notice(MessageKind::Error,
                         QStringLiteral("Le fichier des données n'a pas été trouvé..."));
        return;
    }
    setCaptionFor(CurrentFile);
    try {
        LoadedPair loaded = LoadAndStamp(PathBytes(CurrentFile));
        model_->replaceTree(std::move(loaded.tree));
        pairInStep(CurrentFile, loaded.stamp);
        notePairRead(loaded);
    } catch (const DirectoryError& error) {
        // Nothing of a directory that failed to load is kept, so that no later automatic save
        // can write part of it over the pair it came from.
        CurrentFile.clear();
        setWindowTitle(QStringLiteral("Kalepo"));
        ShowError(error.what());
        return;
    }
    showItemCount();
    ui.Sauver1->setEnabled(true);
}

void TForm1::WriteSettings() {
    QString port;
    for (const auto& [item, name] : diallingWays()) {
        if (item->isChecked())
            port = name;
    }
    const NormalRect rect = normalRectangle(*this);

    // One write of the file for all the keys: each write flushes the file to the disk, which is
    // what a close waits for.
    const IniChanges changes = IniChanges()
                                   .setString(kLastFileSection, QStringLiteral("1"), CurrentFile)
                                   .setString(kComSection, QStringLiteral("Port"), port)
                                   .setInt(kPosSection, QStringLiteral("top"), rect.top())
                                   .setInt(kPosSection, QStringLiteral("left"), rect.left())
                                   .setInt(kPosSection, QStringLiteral("width"), rect.right())
                                   .setInt(kPosSection, QStringLiteral("height"), rect.bottom());
    if (!settings_.write(changes))
        throw CommandError(QStringLiteral("Impossible d'écrire dans %1").arg(settings_.path()));
}

void TForm1::showItemCount() {
    setStatusPanelText(1, QString::number(model_->tree().EntryCount()) + QStringLiteral(" items"));
}

void TForm1::setCaptionFor(const QString& path) {
    // The file name is what follows the last folder separator.
    setWindowTitle(QStringLiteral("Kalepo  - ") + QFileInfo(path).fileName());
}

void TForm1::ShowError(const QString& text) {
    Dialogs().errorBox(QString::fromStdString(ErrorDisplayText(text.toStdString())));
}

void TForm1::ShowError(const char* utf8) {
    ShowError(QString::fromUtf8(utf8));
}

void TForm1::showEvent(QShowEvent* event) {
    // Centred on the screen at the first showing, unless a placement was restored.
    if (!shownOnce_ && !placementRestored_) {
        if (const QScreen* screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            move(area.center() - rect().center());
        }
    }
    shownOnce_ = true;
    QMainWindow::showEvent(event);
}

} // namespace kalepo
