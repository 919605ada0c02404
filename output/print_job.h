#pragma once
// One print job: every line of a source through a printer text channel, with a say after each
// line on whether to go on.

#include "output/print_lines.h"

#include <cstddef>
#include <functional>

class QPrinter;

namespace kalepo {

struct PrintJobOutcome {
    bool started = false;   // false: the printer refused the job and nothing was printed
    bool cancelled = false; // stopped before the last line; what was printed is closed as a job
    int pages = 0;
};

// Asked before each line with the source's progress; false stops the job there.
using CarryOn = std::function<bool(std::size_t done, std::size_t total)>;

// Prints the source's lines as one job on the printer. The job is closed on every way out,
// also when the source throws.
PrintJobOutcome RunPrintJob(QPrinter& printer, PrintSource& source, const CarryOn& carryOn);

} // namespace kalepo
