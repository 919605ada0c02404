#include "output/print_job.h"

#include "output/printer_text_channel.h"
#include "platform/print_queue.h"

#include <QDir>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

namespace kalepo {

namespace {

// The PDF writer's many small writes gathered into large ones on the spool file, which is
// opened unbuffered so that the first write that fails says why (a full disk fails with a
// short write first, which a buffered file reports without a reason).
class SpoolDevice final : public QIODevice {
public:
    explicit SpoolDevice(QSaveFile& file) : file_(file) { open(QIODevice::WriteOnly); }

    // Why the spool file could not be written; nothing while all went well.
    const std::optional<QString>& failure() const { return failure_; }

    // Writes out what is gathered. False once a write has failed.
    bool drain() {
        const char* next = pending_.constData();
        qint64 left = pending_.size();
        while (left > 0 && !failure_) {
            errno = 0;
            const qint64 asked = left;
            const qint64 written = file_.write(next, asked);
            if (written > 0) {
                next += written;
                left -= written;
            }
            if (written <= 0 || (written < asked && file_.error() != QFileDevice::NoError))
                failure_ = Reason(errno);
        }
        pending_.clear();
        return !failure_;
    }

protected:
    qint64 writeData(const char* data, qint64 length) override {
        if (failure_)
            return -1;
        pending_.append(data, length);
        if (pending_.size() >= kChunk && !drain())
            return -1;
        return length;
    }
    qint64 readData(char*, qint64) override { return -1; }

private:
    static constexpr qsizetype kChunk = 256 * 1024;

    QString Reason(int error) const {
        const QString told = file_.errorString();
        if (file_.error() != QFileDevice::NoError && !told.isEmpty())
            return told;
        return QString::fromLocal8Bit(std::strerror(error ? error : EIO));
    }

    QSaveFile& file_;
    QByteArray pending_;
    std::optional<QString> failure_;
};

enum class LaidOut { Whole, Stopped, NotStarted };

// Lays the source's lines out as a PDF document into the spool.
LaidOut LayOut(const QPrinter& printer, SpoolDevice& spool, PrintSource& source,
               const CarryOn& carryOn, int& pages) {
    QPdfWriter writer(&spool);
    writer.setResolution(printer.resolution());
    writer.setPageLayout(printer.pageLayout());
    writer.setTitle(printer.docName());
    writer.setCreator(printer.creator());
    PrinterTextChannel channel(writer);
    // A spool file that cannot be written (a full disk) ends the job at once.
    const auto goOn = [&] { return !spool.failure() && carryOn(source.done(), source.total()); };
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
std::optional<QString> Deliver(QPrinter& printer, SpoolDevice& spool, QSaveFile& file,
                               bool toQueue) {
    if (!spool.drain())
        return spool.failure();
    if (!file.commit())
        return file.errorString();
    if (!toQueue)
        return std::nullopt;
    return SubmitToPrintQueue(file.fileName(), QueueSettingsOf(printer));
}

} // namespace

PrintJobOutcome RunPrintJob(QPrinter& printer, PrintSource& source, const CarryOn& carryOn) {
    PrintJobOutcome outcome;
    const bool toQueue = printer.outputFileName().isEmpty();
    if (toQueue && printer.outputFormat() == QPrinter::PdfFormat) {
        outcome.error = QStringLiteral("aucun fichier");
        return outcome;
    }
    // A job for the queue is spooled in a folder of its own, removed with everything in it
    // when the job ends.
    QTemporaryDir queueSpool(QDir::tempPath() + QStringLiteral("/kalepo-impression-XXXXXX"));
    if (toQueue && !queueSpool.isValid()) {
        outcome.error = queueSpool.errorString();
        return outcome;
    }
    QSaveFile file(toQueue ? queueSpool.filePath(QStringLiteral("travail.pdf"))
                           : printer.outputFileName());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        outcome.error = file.errorString();
        return outcome;
    }
    // Until it is committed the document is in a file beside the chosen one, which goes with
    // the job when it is cancelled or fails.
    SpoolDevice spool(file);
    LaidOut laidOut = LaidOut::NotStarted;
    try {
        laidOut = LayOut(printer, spool, source, carryOn, outcome.pages);
    } catch (...) {
        // A job is closed whatever stops its lines: what was laid out is printed, and the
        // failure goes on to the command.
        Deliver(printer, spool, file, toQueue);
        throw;
    }
    if (laidOut == LaidOut::NotStarted) {
        outcome.error = QStringLiteral("la mise en page n'a pas pu commencer");
        return outcome;
    }
    if (spool.failure()) {
        outcome.error = spool.failure();
        return outcome;
    }
    if (laidOut == LaidOut::Stopped) {
        outcome.cancelled = true;
        return outcome;
    }
    outcome.error = Deliver(printer, spool, file, toQueue);
    return outcome;
}

} // namespace kalepo
