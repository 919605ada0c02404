// The tree commands that touch every node, on a directory of 100 000 entries, each beside
// LoadDirectory of the same directory in the same run: "&Trier", "&Dérouler", and a find step
// that has to walk to the last node. Each is timed from the command to the next painted tree.

#include "directory/directory_file.h"
#include "mainwindow/find_dialog.h"
#include "mainwindow/tform1.h"
#include "bench_figures.h"
#include "window_figures.h"
#include "sample_directory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <vector>

using namespace kalepo;

namespace {

using bench::Median;
using bench::Milliseconds;
using bench::Paints;

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    namespace fs = std::filesystem;
    const fs::path folder = bench::RunFolder("tree");
    const std::string outline = (folder / "annuaire.kxt").string();
    constexpr std::size_t kEntries = 100000;
    SaveDirectory(bench::SampleDirectory(kEntries), outline);

    TForm1 window;
    window.FormCreate(QString::fromStdString((folder / "kalepo.ini").string()),
                      QString::fromStdString(folder.string()));
    window.show();
    auto* tree = window.findChild<QTreeView*>("treev");
    Paints paints;
    tree->viewport()->installEventFilter(&paints);
    QApplication::processEvents();

    auto timed = [&](const std::function<void()>& command) {
        return bench::MillisecondsToPaint(paints, command);
    };
    auto loadIntoWindow = [&] {
        window.model().replaceTree(LoadDirectory(outline));
        QApplication::processEvents();
    };

    constexpr int kRuns = 7;
    std::vector<double> loads, sorts, expands, finds;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        DirectoryTree loaded = LoadDirectory(outline);
        loads.push_back(Milliseconds(clock));
        loaded.ClearDirectory(); // releasing a tree is timed in neither

        loadIntoWindow(); // the unsorted order every time
        sorts.push_back(timed([&] { window.Trier1Click(); }));

        window.Refermerlarborescence1Click();
        QApplication::processEvents();
        expands.push_back(timed([&] { window.Droulerlarborescence1Click(); }));

        // Collapsed again, so that the step also has to reveal what it finds. The last node's
        // title is unique (it ends with its number).
        window.Refermerlarborescence1Click();
        const DirectoryTree& shown = window.model().tree();
        const std::string& last = shown.NodeAtIndex(static_cast<long long>(kEntries - 1))->title();
        window.findDialog()->setFindText(QString::fromLatin1(last.data(), last.size()));
        window.findDialog()->Tag = 0;
        QApplication::processEvents();
        finds.push_back(timed([&] { window.FindDialog1Find(); }));
        if (window.findDialog()->Tag != static_cast<int>(kEntries)) {
            std::fprintf(stderr, "the find step did not reach the last node\n");
            return 1;
        }
    }
    window.model().clearDirectory();

    const double load = Median(loads);
    std::printf("LoadDirectory alone: %.1f ms (median of %d)\n", load, kRuns);
    std::printf("Trier to painted tree: %.1f ms\n", Median(sorts));
    std::printf("Derouler to painted tree: %.1f ms\n", Median(expands));
    std::printf("find step to the last node, to painted tree: %.1f ms\n", Median(finds));
    std::printf("sort tree 100000: %.2fx of the load (goal 1x)\n", Median(sorts) / load);
    std::printf("expand tree 100000: %.2fx of the load (goal 1x)\n", Median(expands) / load);
    std::printf("find last node 100000: %.2fx of the load (goal 1x)\n", Median(finds) / load);
    fs::remove_all(folder);
    return 0;
}
