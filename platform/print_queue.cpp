/*
 * Turns the print dialog's choices into the queue's name, the job's title and option pairs, then
 * hands a finished PDF to the system's print library as one job. The library is loaded on first
 * use. Both functions share a flat name, value, name, value list: QueueSettingsOf fills it and
 * SubmitToPrintQueue pairs it into the library's option records.
 */
#include "platform/print_queue.h"

#include "platform/print_queue_library.h"

#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinter>

#include <vector>

namespace kalepo {

namespace {

// The print engine's key for the options chosen in the dialog's printer properties (Qt's own
// value for it, QCUPSSupport's PPK_CupsOptions).
const auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

} // namespace

QueueJobSettings QueueSettingsOf(const QPrinter& printer) {
    QueueJobSettings job;
    // Only the part before the first slash names the queue: "bureau/a" gives "bureau".
    job.printer = printer.printerName().section(QLatin1Char('/'), 0, 0);
    job.title = printer.docName();
    // The options Qt's own printing to the queue gives: paper, copies, sides, orientation, and
    // what the dialog's printer properties set.
    const QPageLayout layout = printer.pageLayout();
    job.optionPairs << QStringLiteral("media") << layout.pageSize().key();
    if (printer.copyCount() > 1) {
        job.optionPairs << QStringLiteral("copies") << QString::number(printer.copyCount());
        if (printer.collateCopies())
            job.optionPairs << QStringLiteral("Collate") << QStringLiteral("True");
    }
    const bool portrait = layout.orientation() == QPageLayout::Portrait;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        job.optionPairs << QStringLiteral("sides") << QStringLiteral("one-sided");
        break;
    // Automatic duplex binds along the long edge in portrait and along the short edge in
    // landscape.
    case QPrinter::DuplexAuto:
        job.optionPairs << QStringLiteral("sides")
                        << (portrait ? QStringLiteral("two-sided-long-edge")
                                     : QStringLiteral("two-sided-short-edge"));
        break;
    case QPrinter::DuplexLongSide:
        job.optionPairs << QStringLiteral("sides") << QStringLiteral("two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        job.optionPairs << QStringLiteral("sides") << QStringLiteral("two-sided-short-edge");
        break;
    }
    // The landscape option takes no value, so an empty string keeps the list in name, value order.
    if (!portrait)
        job.optionPairs << QStringLiteral("landscape") << QString();
    if (QPrintEngine* engine = printer.printEngine()) {
        const QStringList chosen = engine->property(kCupsOptions).toStringList();
        // The dialog's properties come as alternating names and values and are appended after
        // ours; an odd last entry is dropped, so five entries give two pairs.
        for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
            job.optionPairs << chosen[i] << chosen[i + 1];
    }
    return job;
}

std::optional<QString> SubmitToPrintQueue(const QString& pdfPath, const QueueJobSettings& job) {
    const auto& loaded = SystemPrintQueueLibrary();
    if (const auto* why = std::get_if<QString>(&loaded))
        return *why;
    const PrintQueueLibrary& cups = std::get<PrintQueueLibrary>(loaded);
    // The UTF-8 texts must live until printFile2 returns, since each option only points into them;
    // all are stored before any pointer is taken.
    std::vector<QByteArray> texts;
    texts.reserve(static_cast<std::size_t>(job.optionPairs.size()));
    for (const QString& text : job.optionPairs)
        texts.push_back(text.toUtf8());
    std::vector<cups_option_t> options;
    for (std::size_t i = 0; i + 1 < texts.size(); i += 2)
        options.push_back({texts[i].data(), texts[i + 1].data()});
    const QByteArray printer = job.printer.toUtf8();
    // The file is named in the local encoding, as the file system has it, while printer, title and
    // options go as UTF-8.
    const QByteArray file = pdfPath.toLocal8Bit();
    const QByteArray title = job.title.toUtf8();
    const int id = cups.printFile2(CUPS_HTTP_DEFAULT, printer.constData(), file.constData(),
                                   title.constData(), static_cast<int>(options.size()),
                                   options.empty() ? nullptr : options.data());
    if (id > 0)
        return std::nullopt;
    const char* why = cups.lastErrorString();
    // An empty error text falls back to the library's error number.
    return why && *why ? QString::fromUtf8(why)
                       : QStringLiteral("erreur %1").arg(cups.lastError());
}

} // namespace kalepo
