#include "output/print_job.h"

#include "output/printer_text_channel.h"

namespace kalepo {

PrintJobOutcome RunPrintJob(QPrinter& printer, PrintSource& source, const CarryOn& carryOn) {
    PrinterTextChannel channel(printer);
    if (!channel.open())
        return {};
    PrintJobOutcome outcome{.started = true};
    for (;;) {
        if (!carryOn(source.done(), source.total())) {
            outcome.cancelled = true;
            break;
        }
        const std::optional<QString> line = source.nextLine();
        if (!line)
            break;
        channel.writeLine(*line);
    }
    outcome.pages = channel.pageCount();
    channel.close();
    return outcome;
}

} // namespace kalepo
