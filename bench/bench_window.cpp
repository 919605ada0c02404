// Opening the window on a directory of 100 000 and of 1 000 000 entries, from the start of the
// load to the first painted tree, beside LoadDirectory alone in the same run.

#include "directory/directory_file.h"
#include "mainwindow/tform1.h"
#include "bench_figures.h"
#include "sample_directory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <vector>

using namespace kalepo;

namespace {

using bench::Median;

// Stops the clock at the first paint of the tree's rows.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted)
            painted = true;
        return false;
    }
    bool painted = false;
};

struct Figures {
    double load = 0; // median milliseconds
    double open = 0;
};

// Opens the window on a directory of `entries` entries `runs` times, beside the load alone.
Figures Measure(std::size_t entries, int runs) {
    namespace fs = std::filesystem;
    const fs::path folder = bench::RunFolder("window");
    const std::string outline = (folder / "annuaire.kxt").string();
    SaveDirectory(bench::SampleDirectory(entries), outline);
    const std::string ini = (folder / "kalepo.ini").string();
    {
        std::FILE* f = std::fopen(ini.c_str(), "wb");
        std::fprintf(f, "[Last File]\r\n1=%s\r\n", outline.c_str());
        std::fclose(f);
    }

    std::vector<double> loads, opens;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        DirectoryTree tree = LoadDirectory(outline);
        loads.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        tree.ClearDirectory(); // releasing a tree is timed in neither

        FirstPaint firstPaint;
        clock.restart();
        {
            TForm1 window;
            window.findChild<QTreeView*>("treev")->viewport()->installEventFilter(&firstPaint);
            window.FormCreate(QString::fromStdString(ini), QString::fromStdString(folder.string()));
            window.show();
            while (!firstPaint.painted)
                QApplication::processEvents();
            opens.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            window.model().clearDirectory();
        }
    }
    fs::remove_all(folder);
    const Figures figures{Median(loads), Median(opens)};
    std::printf("%zu entries: LoadDirectory alone %.1f ms, window open to first painted tree "
                "%.1f ms (medians of %d)\n",
                entries, figures.load, figures.open, runs);
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const Figures hundredThousand = Measure(100000, 7);
    const Figures million = Measure(1000000, 5);
    std::printf("open window 100000: %.2fx (goal 1.5x)\n",
                hundredThousand.open / hundredThousand.load);
    std::printf("open window 1000000: %.2fx (goal 1.5x)\n", million.open / million.load);
    std::printf("open window 1000000: %.0f ms (goal 500 ms on the development machine)\n",
                million.open);
    return 0;
}
