// What the guards against other programs cost, on a directory of 100 000 entries, each beside
// its baseline in the same run: a load with the folder's reader's lock beside the same load
// without it, and the window's close on a directory it did not change beside a load. The close is
// timed whole, as the user waits for it: the look at the pair on disk (its bytes compared
// included, nothing written), the settings file written and the tree released. Its automatic save
// alone is printed for the record. The runs alternate, so that a machine busy for a moment weighs
// on both sides alike; medians are compared.

#include "directory/directory_file.h"
#include "directory/stamped_pair.h"
#include "mainwindow/tform1.h"
#include "platform/user_dialogs.h"
#include "bench_figures.h"
#include "window_figures.h"
#include "sample_directory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

using namespace kalepo;

namespace {

using bench::Median;
using bench::Milliseconds;

// The answers a user who closes the window gives: "&Oui" to "Quitter Kalepo ???".
class YesDialogs final : public UserDialogs {
public:
    using UserDialogs::inputBox;
    void notice(MessageKind, const QString&) override {}
    void errorBox(const QString& text) override {
        std::fprintf(stderr, "error: %s\n", text.toUtf8().constData());
        std::abort();
    }
    void plainNotice(const QString&) override {}
    Answer question(MessageKind, const QString&) override { return Answer::Yes; }
    int choice(MessageKind, const QString&, const QStringList&) override { return 0; }
    QString inputBox(const QString&, const QString&, const QString& text, InputEcho) override {
        return text;
    }
    std::optional<QString> openFile(const FileDialogSettings&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileDialogSettings&) override { return std::nullopt; }
    PrintChoice printDialog(QPrinter&) override { return PrintChoice::Cancel; }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SetDialogs(std::make_unique<YesDialogs>());
    namespace fs = std::filesystem;
    const fs::path folder = bench::RunFolder("several-writers");
    const std::string outline = (folder / "annuaire.kxt").string();
    const DirectoryTree sample = bench::SampleDirectory(100000);
    SaveDirectory(sample, outline);
    const std::string ini = (folder / "kalepo.ini").string();
    {
        std::FILE* f = std::fopen(ini.c_str(), "wb");
        std::fprintf(f, "[Last File]\r\n1=%s\r\n", outline.c_str());
        std::fclose(f);
    }

    constexpr int kRuns = 31;
    std::vector<double> locked, unlocked, closes, looks, settingsWrites, loads;
    auto loadUnlocked = [&] {
        // The caller holds the lock already, taken before the clock starts.
        const DirectoryLock held(outline, fileio::LockKind::Shared);
        QElapsedTimer clock;
        clock.start();
        DirectoryTree tree = LoadDirectory(outline, RecordAccess::ReadWrite, held);
        unlocked.push_back(Milliseconds(clock));
        tree.ClearDirectory(); // releasing a tree is timed in neither
    };
    auto loadLocked = [&] {
        QElapsedTimer clock;
        clock.start();
        DirectoryTree tree = LoadDirectory(outline);
        locked.push_back(Milliseconds(clock));
        tree.ClearDirectory();
    };
    // The window's load of a pair last written a while ago (the usual case): the load, its
    // reader's lock and the files' facts, their bytes left for later.
    std::vector<double> stampedLoads, plainLoads;
    SaveDirectory(sample, outline);
    QThread::msleep(500);
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        LoadedPair loaded = LoadAndStamp(outline);
        stampedLoads.push_back(Milliseconds(clock));
        loaded.tree.ClearDirectory();
        loadLocked();
        plainLoads.push_back(locked.back());
    }
    locked.clear();
    for (int run = 0; run < kRuns; ++run) {
        // Each goes first every other run, so that neither always follows the same work.
        if (run % 2 == 0) {
            loadUnlocked();
            loadLocked();
        } else {
            loadLocked();
            loadUnlocked();
        }

        // The pair written again just before the window opens it, so that the load stamps its
        // bytes; then the same bytes put back under new inodes, as a sync tool does, so that the
        // close cannot go by the files' facts and compares the bytes: the dearest close there is
        // that writes nothing. Each window is closed once: a second look at a pair would find
        // the facts the first one noted.
        auto openedWindow = [&](TForm1& window) {
            SaveDirectory(sample, outline);
            window.FormCreate(QString::fromStdString(ini),
                              QString::fromStdString(folder.string()));
            for (const std::string& file : {outline, RecordFilePath(outline)}) {
                fs::copy_file(file, file + ".sync", fs::copy_options::overwrite_existing);
                fs::rename(file + ".sync", file);
            }
        };
        QElapsedTimer clock;
        {
            // For the record, the close's parts one by one: its automatic save, which for an
            // unchanged tree looks at the pair on disk and writes nothing, then the settings file
            // written. What the whole close takes beyond the two is the tree's release.
            TForm1 window;
            openedWindow(window);
            clock.start();
            if (!window.AutomaticSave())
                std::abort();
            looks.push_back(Milliseconds(clock));
            clock.restart();
            window.WriteSettings();
            settingsWrites.push_back(Milliseconds(clock));
        }
        {
            // The whole close, as "Fichier > Quitter > Oui" runs it: that same look, the settings
            // file written and the tree released.
            TForm1 window;
            openedWindow(window);
            clock.restart();
            if (!window.FormClose())
                std::abort();
            closes.push_back(Milliseconds(clock));
        }
        clock.restart();
        DirectoryTree tree = LoadDirectory(outline);
        loads.push_back(Milliseconds(clock));
        tree.ClearDirectory();
    }
    const double withLock = Median(locked), withoutLock = Median(unlocked);
    // Each run's two loads, one beside the other: what the machine was doing meanwhile weighs on
    // both of a pair, and the median of the pairs' ratios leaves out the runs it hit unevenly.
    std::vector<double> pairRatios;
    for (std::size_t i = 0; i < locked.size(); ++i)
        pairRatios.push_back(locked[i] / unlocked[i]);
    const double look = Median(looks), close = Median(closes), load = Median(loads);
    std::printf("LoadDirectory with the reader's lock: %.1f ms, without: %.1f ms (medians of %d)\n",
                withLock, withoutLock, kRuns);
    std::printf("window close, 100000 unchanged entries: the whole close %.1f ms; alone, its "
                "automatic save %.1f ms (%.2fx of a load), the settings written %.1f ms; "
                "LoadDirectory: %.1f ms\n",
                close, look, look / load, Median(settingsWrites), load);
    std::printf("window's load of a settled pair, stamped: %.1f ms; LoadDirectory: %.1f ms "
                "(%.2fx)\n",
                Median(stampedLoads), Median(plainLoads),
                Median(stampedLoads) / Median(plainLoads));
    std::printf("load with the reader's lock 100000: %.2fx (goal 1.05x)\n", Median(pairRatios));
    std::printf("close with 100000 unchanged entries (the whole close: its check, the settings "
                "written, the tree released): %.2fx of a load (goal 1.2x)\n",
                close / load);
    fs::remove_all(folder);
    return 0;
}
