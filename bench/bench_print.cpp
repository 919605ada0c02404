// "Tout" to a PDF file on directories of 10 000 and 100 000 entries in the same run: the time of
// the whole job (from opening the printer to the closed file) and the memory the job takes while
// it runs. The smaller directory is the baseline of the larger one: a job that costs the same
// for every line grows tenfold.
//
// Memory: the heap in use (glibc's mallinfo2: allocated chunks plus mapped blocks) is sampled
// before the job and then every 256 lines while it runs; the job's memory is the highest sample
// less the one before it. Memory freed between samples is missed, so each figure is a lower
// bound of the peak, taken the same way for both sizes.

#include "output/print_job.h"
#include "output/print_lines.h"
#include "platform/progress_box.h"
#include "sample_directory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <malloc.h>
#include <unistd.h>
#include <vector>

using namespace kalepo;

namespace {

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double CpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct JobFigures {
    double milliseconds = 0;
    double cpuMilliseconds = 0;
    std::size_t peakGrowth = 0; // bytes
    int pages = 0;
    std::uintmax_t fileBytes = 0;
};

JobFigures PrintAll(const DirectoryTree& tree, const std::string& pdf) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    DirectorySource source(tree);
    JobFigures figures;
    std::size_t calls = 0;
    QElapsedTimer clock;
    {
        ProgressBox progress(nullptr, QStringLiteral("Impression…"));
        const std::size_t before = HeapInUse();
        std::size_t peak = before;
        clock.start();
        const double cpuStart = CpuMilliseconds();
        const PrintJobOutcome outcome =
            RunPrintJob(printer, source, [&](std::size_t done, std::size_t total) {
                if (++calls % 256 == 0)
                    peak = std::max(peak, HeapInUse());
                return progress.carryOn(done, total);
            });
        figures.milliseconds = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        figures.cpuMilliseconds = CpuMilliseconds() - cpuStart;
        figures.peakGrowth = peak - before;
        figures.pages = outcome.pages;
    }
    figures.fileBytes = std::filesystem::file_size(pdf);
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    namespace fs = std::filesystem;
    const fs::path folder = bench::RunFolder("print");

    // A first small job loads the fonts and the PDF engine, which neither measured job pays.
    PrintAll(bench::SampleDirectory(100), (folder / "warm.pdf").string());

    // Both sizes are run in turn, three rounds, and each one's median taken: the machine is
    // shared, and taking turns gives both sizes the same share of whatever else runs on it.
    constexpr int kRounds = 3;
    const std::size_t sizes[2] = {10000, 100000};
    const DirectoryTree trees[2] = {bench::SampleDirectory(sizes[0]),
                                    bench::SampleDirectory(sizes[1])};
    std::vector<JobFigures> measured[2];
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < 2; ++i) {
            const std::string pdf =
                (folder / ("tout" + std::to_string(sizes[i]) + ".pdf")).string();
            measured[i].push_back(PrintAll(trees[i], pdf));
            fs::remove(pdf);
        }
    }
    JobFigures figures[2];
    for (int i = 0; i < 2; ++i) {
        std::sort(measured[i].begin(), measured[i].end(),
                  [](const JobFigures& a, const JobFigures& b) {
                      return a.milliseconds < b.milliseconds;
                  });
        figures[i] = measured[i][kRounds / 2];
        std::printf("Tout %zu entries: %.0f ms (%.0f ms CPU), %d pages, %.1f MiB of PDF, job "
                    "memory %.0f KiB (median of %d)\n",
                    sizes[i], figures[i].milliseconds, figures[i].cpuMilliseconds, figures[i].pages,
                    static_cast<double>(figures[i].fileBytes) / (1 << 20),
                    static_cast<double>(figures[i].peakGrowth) / 1024, kRounds);
    }
    std::printf("print all 100000 vs 10000: %.2fx, %.2fx in CPU time (goal 12x)\n",
                figures[1].milliseconds / figures[0].milliseconds,
                figures[1].cpuMilliseconds / figures[0].cpuMilliseconds);
    // What the job keeps for each page beyond the smaller job's, against what it writes for one.
    const double keptPerPage =
        (static_cast<double>(figures[1].peakGrowth) - static_cast<double>(figures[0].peakGrowth)) /
        (figures[1].pages - figures[0].pages);
    const double writtenPerPage =
        static_cast<double>(figures[1].fileBytes) / static_cast<double>(figures[1].pages);
    std::printf("print all memory kept per extra page: %.0f bytes, %.1f%% of the %.0f bytes of "
                "PDF a page (goal 5%%)\n",
                keptPerPage, 100 * keptPerPage / writtenPerPage, writtenPerPage);
    fs::remove_all(folder);
    return 0;
}
