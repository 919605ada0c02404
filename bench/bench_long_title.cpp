// A title of 1 000 000 characters, as a pair written elsewhere may hold: the window has to stay
// responsive with it. Measured in the real window, each beside the least work that does the
// same on a title of ordinary length or on the same bytes:
// - selecting the entry with a click, to the painted tree and fields, beside selecting an
//   entry with a short title;
// - a find step whose 255-character text is found at the end of that title (the worst case for
//   a naive search: "aaa…ab" in "aaa…ab"), to the painted tree, beside one pass over the
//   title's bytes looking for a character;
// - the cancel of a job printing that title: the time from the moment "Annuler" is clicked to
//   the end of the job (its goal is absolute: half a second).

#include "mainwindow/find_dialog.h"
#include "mainwindow/tform1.h"
#include "output/print_job.h"
#include "output/print_lines.h"
#include "platform/progress_box.h"
#include "bench_figures.h"
#include "window_figures.h"
#include "sample_directory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

using namespace kalepo;

namespace {

using bench::Median;
using bench::Milliseconds;
using bench::Paints;

constexpr std::size_t kTitleLength = 1000000;
constexpr std::size_t kFindLength = 255;

// "Court", then the long title "aaa…ab", then "Dernier".
DirectoryTree LongTitleDirectory() {
    DirectoryTree tree;
    tree.AddChildEntry(nullptr, "Court", std::make_unique<EntryRecord>());
    tree.AddChildEntry(nullptr, std::string(kTitleLength - 1, 'a') + "b",
                       std::make_unique<EntryRecord>());
    tree.AddChildEntry(nullptr, "Dernier", std::make_unique<EntryRecord>());
    return tree;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    namespace fs = std::filesystem;
    const fs::path folder = bench::RunFolder("long-title");

    TForm1 window;
    window.FormCreate(QString::fromStdString((folder / "kalepo.ini").string()),
                      QString::fromStdString(folder.string()));
    window.show();
    window.model().replaceTree(LongTitleDirectory());
    auto* tree = window.findChild<QTreeView*>("treev");
    Paints paints;
    tree->viewport()->installEventFilter(&paints);
    QApplication::processEvents();
    const DirectoryTree& shown = window.model().tree();
    const DirectoryNode* longNode = shown.NodeAtIndex(1);
    const DirectoryNode* shortNode = shown.NodeAtIndex(0);
    const DirectoryNode* lastNode = shown.NodeAtIndex(2);

    auto timed = [&](const std::function<void()>& command) {
        return bench::MillisecondsToPaint(paints, command);
    };
    // A left click on the node's title, as the user makes it.
    auto select = [&](const DirectoryNode* node) {
        const QRect row = tree->visualRect(window.model().indexOf(node));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          row.topLeft() + QPoint(4, row.height() / 2));
    };

    constexpr int kRuns = 5;
    std::vector<double> shortSelections, longSelections, scans, finds;
    for (int run = 0; run < kRuns; ++run) {
        select(lastNode);
        QApplication::processEvents();
        shortSelections.push_back(timed([&] { select(shortNode); }));
        select(lastNode);
        QApplication::processEvents();
        longSelections.push_back(timed([&] { select(longNode); }));

        // One pass over the title's bytes, looking for a character it does not hold.
        QElapsedTimer clock;
        clock.start();
        const volatile bool found = longNode->title().find('z') != std::string::npos;
        scans.push_back(Milliseconds(clock));
        (void)found;

        select(lastNode);
        window.findDialog()->setFindText(QString(kFindLength - 1, QLatin1Char('a')) +
                                         QLatin1Char('b'));
        window.findDialog()->Tag = 0;
        QApplication::processEvents();
        finds.push_back(timed([&] { window.FindDialog1Find(); }));
        if (window.findDialog()->Tag != 2) {
            std::fprintf(stderr, "the find step did not find the long title\n");
            return 1;
        }
    }

    // Printing "Tout" with the long title into a PDF file, as the window's job runs: the time
    // to the first page laid out, and the time from "Annuler" to the end of the job.
    std::vector<double> cancels;
    for (int run = 0; run < kRuns; ++run) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString((folder / "tout.pdf").string()));
        DirectorySource source(shown);
        ProgressBox progress(nullptr, QStringLiteral("Impression…"));
        QElapsedTimer clock;
        clock.start();
        double clicked = -1;
        // "Annuler" 200 ms into the job, when it is well inside the long title.
        QTimer::singleShot(200, [&] {
            clicked = Milliseconds(clock);
            if (auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget()))
                box->cancel();
        });
        const PrintJobOutcome outcome =
            RunPrintJob(printer, source, [&](std::size_t done, std::size_t total) {
                return progress.carryOn(done, total);
            });
        const double ended = Milliseconds(clock);
        if (!outcome.cancelled || clicked < 0) {
            std::fprintf(stderr, "the job ended before the cancel (%.0f ms)\n", ended);
            return 1;
        }
        // The click was due at 200 ms: a late timer is part of the wait the user sees.
        cancels.push_back(ended - 200);
    }

    const double shortSelection = Median(shortSelections);
    const double longSelection = Median(longSelections);
    const double scan = Median(scans);
    const double find = Median(finds);
    const double cancel = Median(cancels);
    std::printf("select an entry with a short title, to painted tree: %.1f ms (median of %d)\n",
                shortSelection, kRuns);
    std::printf("select the 1000000-character title, to painted tree: %.1f ms\n", longSelection);
    std::printf("one pass over the title's bytes: %.2f ms\n", scan);
    std::printf("find step of 255 characters on the 1000000-character title, to painted tree: "
                "%.1f ms (%.0fx the pass over its bytes)\n",
                find, find / std::max(scan, 0.001));
    std::printf("print job inside the 1000000-character title, Annuler to end of job: %.1f ms\n",
                cancel);
    std::printf("select 1000000-character title: %.0f ms, %.1fx a short title (goal 500 ms)\n",
                longSelection, longSelection / std::max(shortSelection, 0.001));
    std::printf("find step on 1000000-character title: %.0f ms (goal 500 ms)\n", find);
    std::printf("cancel of a job printing 1000000-character title: %.0f ms (goal 500 ms)\n",
                cancel);
    window.model().clearDirectory();
    fs::remove_all(folder);
    return 0;
}
