/*
 * Runs Qt's own file dialog with French labels, both for opening and for saving. When saving, it
 * asks the user through UserDialogs before replacing an existing file. A refused replacement sends
 * the user back into the same dialog, so the result is either a path the user accepted or nothing.
 */
#include "platform/qt_user_dialogs.h"

#include "platform/centred_dialog.h"
#include "platform/file_filter.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace kalepo {

namespace {

enum class Purpose { Open, Save };

std::optional<QString> RunFileDialog(UserDialogs& boxes, const FileDialogSettings& settings,
                                     Purpose purpose) {
    const bool saving = purpose == Purpose::Save;
    QString caption = settings.caption;
    if (caption.isEmpty())
        caption = saving ? QStringLiteral("Enregistrer sous") : QStringLiteral("Ouvrir");

    CentredDialog<QFileDialog> dialog(QApplication::activeWindow(), caption,
                                      settings.initialFolder);
    // Qt's own dialog is used, not the system's, so the labels set below are the ones shown.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // Qt's own overwrite question is in English and has other buttons; we ask ours below.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Only opening with fileMustExist demands an existing file; saving always accepts a new name.
    dialog.setFileMode(!saving && settings.fileMustExist ? QFileDialog::ExistingFile
                                                         : QFileDialog::AnyFile);
    dialog.setLabelText(QFileDialog::Accept,
                        saving ? QStringLiteral("Enregistrer") : QStringLiteral("Ouvrir"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Annuler"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nom du fichier :"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Type :"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Dossier :"));

    const QStringList filters = NameFiltersFromPairs(settings.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    QString suffix = settings.defaultSuffix;
    // The dialog wants the suffix without its dot: ".kxt" becomes "kxt".
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    if (!settings.fileName.isEmpty())
        dialog.selectFile(settings.fileName);
    dialog.setSizeGripEnabled(settings.resizable);
    if (!settings.resizable)
        dialog.setFixedSize(dialog.sizeHint());

    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        // Nothing selected gives an empty path, which is treated as a cancel.
        const QString path = dialog.selectedFiles().value(0);
        if (path.isEmpty())
            return std::nullopt;
        // Non sends the user back to the dialog to choose another name.
        if (saving && settings.confirmOverwrite && QFileInfo::exists(path) &&
            boxes.question(MessageKind::Confirmation, OverwriteQuestion(path)) == Answer::No) {
            // Keeping only the name leaves the dialog in the folder the user was in, with the
            // refused name ready to edit.
            dialog.selectFile(QFileInfo(path).fileName());
            continue;
        }
        return path;
    }
}

} // namespace

QString OverwriteQuestion(const QString& path) {
    // Only the file's name, not its folder, goes into the question.
    return QFileInfo(path).fileName() + QStringLiteral(" existe déjà.\nVoulez-vous le remplacer ?");
}

std::optional<QString> QtUserDialogs::openFile(const FileDialogSettings& settings) {
    return RunFileDialog(*this, settings, Purpose::Open);
}

std::optional<QString> QtUserDialogs::saveFile(const FileDialogSettings& settings) {
    return RunFileDialog(*this, settings, Purpose::Save);
}

} // namespace kalepo
