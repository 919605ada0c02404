// vCard import and export from the "&Fichier" menu: the contacts of a phone or a mail program
// into the directory on screen, the directory on screen out to them. The work itself is the
// vCard library's, as kalepo-cli does it; this file only asks for the files, shows the progress
// and the report, and swaps the imported directory in.

#include "mainwindow/tform1.h"
#include "platform/path_text.h"

#include "directory/directory_error.h"
#include "mainwindow/import_report_dialog.h"
#include "mainwindow/outline_view_state.h"
#include "platform/progress_box.h"
#include "mainwindow/undo_stack.h"
#include "mainwindow/vcard_work.h"
#include "vcard/vcard_export.h"
#include "vcard/vcard_files.h"
#include "vcard/vcard_report.h"

#include <QDir>
#include <QFileInfo>

namespace kalepo {

namespace {

const QString kVCardFilter = QStringLiteral("vCard (*.vcf)|*.vcf");

QStringList ReportLines(const vcard::ImportResult& result) {
    QStringList lines{QString::fromStdString(vcard::AddedText(result.added))};
    for (const std::string& line : vcard::ImportReportLines(result))
        lines.append(QString::fromStdString(line));
    return lines;
}

} // namespace

void TForm1::connectVCard() {
    VCardOpenDialog.caption = QStringLiteral("Importer des contacts (vCard)");
    VCardOpenDialog.initialFolder = QDir::homePath();
    VCardOpenDialog.filter = kVCardFilter;
    VCardOpenDialog.fileMustExist = true;
    VCardSaveDialog.caption = QStringLiteral("Exporter en vCard");
    VCardSaveDialog.initialFolder = QDir::homePath();
    VCardSaveDialog.filter = kVCardFilter;
    VCardSaveDialog.defaultSuffix = QStringLiteral("vcf");
    VCardSaveDialog.confirmOverwrite = true;
    connectCommands({
        {ui.ImporterdescontactsvCard1, &TForm1::ImporterdescontactsvCard1Click},
        {ui.ExporterenvCard1, &TForm1::ExporterenvCard1Click},
    });
}

void TForm1::ImporterdescontactsvCard1Click() {
    // As "&Charger": the entry being typed or edited is not thrown away unasked.
    if (!AbandonPendingChanges())
        return;
    raz2();
    const std::optional<QString> chosen = Dialogs().openFile(VCardOpenDialog);
    if (!chosen)
        return;
    VCardOpenDialog.initialFolder = QFileInfo(*chosen).absolutePath();

    // The cards go into a copy: the directory on screen changes only once the whole file is in,
    // so a file that is not vCard half-way, or "Annuler", leaves it exactly as it was.
    ProgressBox progress(this, QStringLiteral("Importation des contacts…"));
    DirectoryTree imported = CopyTree(model_->tree());
    vcard::ImportResult result;
    try {
        result = ImportVCardFileInto(PathBytes(*chosen), imported,
                                     [&progress](std::size_t done, std::size_t total) {
                                         return progress.carryOn(done, total);
                                     });
    } catch (const vcard::Cancelled&) {
        return;
    } catch (const vcard::VCardError& error) {
        throw CommandError(QString::fromUtf8(error.what()));
    }
    progress.dialog().close();
    // The cards are added to the tree the user is in: what was open and chosen stays so.
    const OutlineViewState view = CaptureViewState(*ui.treev, *model_);
    // Swapped in whole, as one step that keeps the former tree itself (with the nodes the earlier
    // steps point to): "Annuler" swaps it back. The step also marks the change the next save
    // must write.
    undo_->perform([&] {
        model_->swapTree(imported);
        return ImportStep(std::move(imported));
    });
    RestoreViewState(*ui.treev, *model_, view);
    showItemCount();

    auto* report = new ImportReportDialog(ReportLines(result), this);
    report->show();
    report->raise();
    report->activateWindow();
}

void TForm1::ExporterenvCard1Click() {
    if (!AbandonPendingChanges())
        return;
    raz2();
    // Named after the directory on screen, as "Sau&ver sous" is; in the folder used last.
    if (!CurrentFile.isEmpty())
        VCardSaveDialog.fileName =
            QFileInfo(CurrentFile).completeBaseName() + QStringLiteral(".vcf");
    const std::optional<QString> chosen = Dialogs().saveFile(VCardSaveDialog);
    if (!chosen)
        return;
    VCardSaveDialog.initialFolder = QFileInfo(*chosen).absolutePath();
    VCardSaveDialog.fileName = QFileInfo(*chosen).fileName();
    const std::string output = PathBytes(*chosen);
    // Writing over the directory's own files would destroy what is being exported.
    if (!CurrentFile.isEmpty())
        vcard::RefuseDirectoryAsOutput(PathBytes(CurrentFile), output);

    // The directory on screen, as it stands: what the user sees is what the file gets.
    std::string text;
    {
        ProgressBox progress(this, QStringLiteral("Exportation des contacts…"));
        try {
            text = vcard::ExportVCards(model_->tree(),
                                       [&progress](std::size_t done, std::size_t total) {
                                           return progress.carryOn(done, total);
                                       });
        } catch (const vcard::Cancelled&) {
            return; // nothing written
        }
    }
    vcard::WriteFileSafely(output, text);
}

} // namespace kalepo
