// Opening the window on a directory of 100 000 entries, from the start of the load to the first
// painted tree, beside LoadDirectory alone in the same run.

#include "directory/directory_file.h"
#include "mainwindow/tform1.h"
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

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    namespace fs = std::filesystem;
    const fs::path folder = bench::RunFolder("window");
    const std::string outline = (folder / "annuaire.kxt").string();
    SaveDirectory(bench::SampleDirectory(100000), outline);
    const std::string ini = (folder / "kalepo.ini").string();
    {
        std::FILE* f = std::fopen(ini.c_str(), "wb");
        std::fprintf(f, "[Last File]\r\n1=%s\r\n", outline.c_str());
        std::fclose(f);
    }

    constexpr int kRuns = 7;
    std::vector<double> loads, opens;
    for (int run = 0; run < kRuns; ++run) {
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
    const double load = Median(loads), open = Median(opens);
    std::printf("LoadDirectory alone: %.1f ms (median of %d)\n", load, kRuns);
    std::printf("window open to first painted tree: %.1f ms (median of %d)\n", open, kRuns);
    std::printf("open window 100000: %.2fx (goal 1.5x)\n", open / load);
    fs::remove_all(folder);
    return 0;
}
