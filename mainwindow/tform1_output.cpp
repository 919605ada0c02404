// Printing and clipboard export: the entry on screen or the whole directory to the printer, the
// entry on screen to the clipboard. The lines and the text come from output/.

#include "mainwindow/tform1.h"

#include "output/clipboard_text.h"
#include "output/memo_lines.h"
#include "output/print_job.h"
#include "output/print_lines.h"
#include "platform/progress_box.h"
#include "platform/clipboard.h"
#include "platform/code_page_text.h"

#include <QFileInfo>
#include <QScopedValueRollback>

namespace kalepo {

namespace {

// Where a job that failed was to go: the PDF file, or the printer's name.
QString Destination(const QPrinter& printer) {
    return printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
}

// The name a job carries in the print queue and in a PDF file's properties: the directory's
// name ("amis" for amis.kxt), or the program's for a directory that has none yet.
QString DocumentName(const QString& currentFile) {
    const QString name = QFileInfo(currentFile).completeBaseName();
    return name.isEmpty() ? ApplicationTitle() : name;
}

} // namespace

void TForm1::connectOutput() {
    connectCommands({
        {ui.Imprimer1, &TForm1::Imprimer1Click},
        {ui.Imprimertout1, &TForm1::Imprimertout1Click},
        {ui.ExportPressePapier1, &TForm1::ExportPressePapier1Click},
    });
}

QString TForm1::titleOnScreen() const {
    const QString shown = ui.itemname->text();
    // Only a read-only field shows a stored title (in create mode it holds what is typed).
    if (shown.size() < kTitleMaxLength || !ui.itemname->isReadOnly())
        return shown;
    const DirectoryNode* node = model_->nodeOf(shownNode_);
    if (!node)
        return shown;
    const QString whole = FromCodePage(node->title());
    return whole.startsWith(shown) ? whole : shown;
}

ShownEntry TForm1::entryOnScreen() const {
    return {
        .title = titleOnScreen(),
        .telPrive = ui.Edit1->text(),
        .telPro = ui.Edit2->text(),
        .telFax = ui.Edit3->text(),
        .telMobile = ui.Edit4->text(),
        .mail = ui.Edit5->text(),
        .web = ui.Edit6->text(),
        .address = FromCodePage(ui.Memo1->storedText()),
        .notes = FromCodePage(ui.Memo2->storedText()),
        .addressScreenLines = ScreenLines(*ui.Memo1),
        .notesScreenLines = ScreenLines(*ui.Memo2),
    };
}

void TForm1::Imprimer1Click() {
    if (printing_)
        throw CommandError(QStringLiteral("Impression en cours"));
    if (ui.itemname->text().isEmpty())
        return;
    LineListSource lines(SelectionPrintLines(entryOnScreen()));
    printLines(lines);
}

void TForm1::Imprimertout1Click() {
    if (printing_)
        throw CommandError(QStringLiteral("Impression en cours"));
    DirectorySource nodes(model_->tree());
    printLines(nodes);
}

void TForm1::printLines(PrintSource& source) {
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setDocName(DocumentName(CurrentFile));
    printer_->setCreator(ApplicationTitle());
    switch (Dialogs().printDialog(*printer_)) {
    case PrintChoice::NoPrinter:
        throw CommandError(QStringLiteral("Aucune imprimante par défaut sélectionnée"));
    case PrintChoice::Cancel:
        return;
    case PrintChoice::Print:
        break;
    }
    const QScopedValueRollback busy(printing_, true);
    ProgressBox progress(this, QStringLiteral("Impression…"));
    const PrintJobOutcome outcome =
        RunPrintJob(*printer_, source, [&progress](std::size_t done, std::size_t total) {
            return progress.carryOn(done, total);
        });
    // A cancelled job has printed nothing and says nothing; any other job that did not reach
    // its printer or file says why.
    if (outcome.error)
        throw CommandError(QStringLiteral("Impossible d'imprimer sur %1 : %2")
                               .arg(Destination(*printer_), *outcome.error));
}

void TForm1::ExportPressePapier1Click() {
    if (ui.itemname->text().isEmpty())
        return;
    if (!PutTextOnClipboard(ClipboardText(entryOnScreen())))
        throw CommandError(QStringLiteral("Ne peut ouvrir le Presse-papiers"));
}

} // namespace kalepo
