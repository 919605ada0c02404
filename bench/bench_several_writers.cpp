// What the guards against other programs cost, on a directory of 100 000 entries, each beside
// its baseline in the same run: a load with the folder's reader's lock beside the same load
// without it, and the window's close of a directory it did not change (the look at the pair on
// disk, its bytes compared included) beside a load. The runs alternate, so that a machine busy
// for a moment weighs on both sides alike; medians are compared.

#include "directory/directory_file.h"
#include "directory/stamped_pair.h"
#include "mainwindow/tform1.h"
#include "platform/user_dialogs.h"
#include "sample_directory.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

using namespace kalepo;

namespace {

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

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Milliseconds(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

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

    constexpr int kRuns = 11;
    std::vector<double> locked, unlocked, closes, loads;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        // The load without the lock: the caller holds it already, taken before the clock starts.
        {
            const DirectoryLock held(outline, fileio::LockKind::Shared);
            clock.start();
            DirectoryTree tree = LoadDirectory(outline, RecordAccess::ReadWrite, held);
            unlocked.push_back(Milliseconds(clock));
            tree.ClearDirectory(); // releasing a tree is timed in neither
        }
        clock.restart();
        {
            DirectoryTree tree = LoadDirectory(outline);
            locked.push_back(Milliseconds(clock));
            tree.ClearDirectory();
        }

        // The pair written again just before the window opens it, so that the close cannot go
        // by the files' times alone and compares their bytes: the dearest close there is.
        SaveDirectory(sample, outline);
        TForm1 window;
        window.FormCreate(QString::fromStdString(ini), QString::fromStdString(folder.string()));
        clock.restart();
        if (!window.FormClose())
            std::abort();
        closes.push_back(Milliseconds(clock));
        clock.restart();
        DirectoryTree tree = LoadDirectory(outline);
        loads.push_back(Milliseconds(clock));
        tree.ClearDirectory();
    }
    const double withLock = Median(locked), withoutLock = Median(unlocked);
    const double close = Median(closes), load = Median(loads);
    std::printf("LoadDirectory with the reader's lock: %.1f ms, without: %.1f ms (medians of %d)\n",
                withLock, withoutLock, kRuns);
    std::printf("window close, 100000 unchanged entries: %.1f ms; LoadDirectory: %.1f ms\n", close,
                load);
    std::printf("load with the reader's lock 100000: %.2fx (goal 1.05x)\n", withLock / withoutLock);
    std::printf("close with 100000 unchanged entries: %.2fx of a load (goal 1.2x)\n", close / load);
    fs::remove_all(folder);
    return 0;
}
