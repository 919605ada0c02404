#include "output/print_job.h"

#include "output/printer_text_channel.h"
#include "platform/print_queue.h"

#include <QDir>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryFile>

#include <memory>

namespace kalepo {

namespace {

// The spool file: beside the chosen PDF file, put in its place only when committed; or a
// temporary file for the print queue, gone with the job.
std::unique_ptr<QFileDevice> SpoolFileFor(const QPrinter& printer) {
    if (!printer.outputFileName().isEmpty())
        return std::make_unique<QSaveFile>(printer.outputFileName());
    return std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                            QStringLiteral("/kalepo-impression-XXXXXX.pdf"));
}

enum class LaidOut { Whole, Stopped, NotStarted };

// Lays the source's lines out into the spool file.
LaidOut LayOut(const QPrinter& printer, QFileDevice& spool, PrintSource& source,
            const CarryOn& carryOn, int& pages) {
    QPdfWriter writer(&spool);
    writer.setResolution(printer.resolution());
    writer.setPageLayout(printer.pageLayout());
    writer.setTitle(printer.docName());
    writer.setCreator(printer.creator());
    PrinterTextChannel channel(writer);
    // A spool file that cannot be written (a full disk) ends the job at once.
    const auto goOn = [&] {
        return spool.error() == QFileDevice::NoError && carryOn(source.done(), source.total());
    };
    channel.setCarryOn(goOn);
    if (!channel.open())
        return LaidOut::NotStarted;
    LaidOut result = LaidOut::Whole;
    for (;;) {
        if (!goOn()) {
            result = LaidOut::Stopped;
            break;
        }
        const std::optional<QString> line = source.nextLine();
        if (!line)
            break;
        if (!channel.writeLine(*line)) {
            result = LaidOut::Stopped;
            break;
        }
    }
    pages = channel.pageCount();
    channel.close();
    return result;
}

// Hands the laid-out document on: into the chosen file, or to the print queue. The reason
// when that fails.
std::optional<QString> Deliver(QPrinter& printer, QFileDevice& spool) {
    if (spool.error() != QFileDevice::NoError || !spool.flush())
        return spool.errorString();
    if (auto* file = dynamic_cast<QSaveFile*>(&spool))
        return file->commit() ? std::nullopt : std::optional<QString>(file->errorString());
    spool.close();
    return SubmitToPrintQueue(spool.fileName(), QueueSettingsOf(printer));
}

} // namespace

PrintJobOutcome RunPrintJob(QPrinter& printer, PrintSource& source, const CarryOn& carryOn) {
    PrintJobOutcome outcome;
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()) {
        outcome.error = QStringLiteral("aucun fichier");
        return outcome;
    }
    const std::unique_ptr<QFileDevice> spool = SpoolFileFor(printer);
    if (!spool->open(QIODevice::WriteOnly)) {
        outcome.error = spool->errorString();
        return outcome;
    }
    LaidOut laidOut = LaidOut::NotStarted;
    try {
        laidOut = LayOut(printer, *spool, source, carryOn, outcome.pages);
    } catch (...) {
        // A job is closed whatever stops its lines: what was laid out is printed, and the
        // failure goes on to the command.
        Deliver(printer, *spool);
        throw;
    }
    if (laidOut == LaidOut::NotStarted) {
        outcome.error = QStringLiteral("la mise en page n'a pas pu commencer");
        return outcome;
    }
    if (spool->error() != QFileDevice::NoError) {
        outcome.error = spool->errorString();
        return outcome; // the spool file goes with its object
    }
    if (laidOut == LaidOut::Stopped) {
        outcome.cancelled = true;
        return outcome;
    }
    outcome.error = Deliver(printer, *spool);
    return outcome;
}

} // namespace kalepo
