#pragma once
// One print job: every line of a source through a printer text channel, with a say before each
// printed line on whether to go on.
//
// The pages are laid out as a PDF document into a spool file of the job's own and go anywhere
// only once they are whole:
// - to a PDF file chosen in the print dialog: the file takes the finished document in one
//   rename, as a save does. A job that fails or is cancelled leaves no file of its own, and a
//   file that was there under that name stays as it was.
// - to a printer: the finished document goes to the system's print queue as one job, under the
//   printer's document name. A cancelled job never reaches the queue, so nothing is printed.
// A job that cannot be written (a full disk), that the queue refuses or that never reaches the
// print service ends with the reason in the outcome.

#include "output/print_lines.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

class QPrinter;

namespace kalepo {

struct PrintJobOutcome {
    bool cancelled = false; // stopped by the carry-on: nothing was printed or written
    int pages = 0;          // pages laid out
    // Why the job was not printed, in the words of the system that said so; nothing when it
    // was printed, or cancelled.
    std::optional<QString> error{};
};

// Asked before each printed line with the source's progress; false stops the job there.
using CarryOn = std::function<bool(std::size_t done, std::size_t total)>;

// Prints the source's lines as one job on the printer, or into the PDF file it names. The job
// is closed on every way out: when the source throws, what was laid out is printed and the
// exception goes on.
PrintJobOutcome RunPrintJob(QPrinter& printer, PrintSource& source, const CarryOn& carryOn);

} // namespace kalepo
