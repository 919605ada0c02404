// "Annuler" after "S&upprimer" of a subtree of 100 000 entries, beside the deletion itself in the
// same run, each through the window from the command to the next painted tree. The step keeps
// the deleted subtree, so that the undo puts the very nodes back instead of rebuilding them.

#include "bench_figures.h"
#include "directory/directory_file.h"
#include "mainwindow/tform1.h"
#include "recording_reporter.h"
#include "sample_directory.h"
#include "window_figures.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace kalepo;
using kalepo::bench::RecordingReporter;

namespace {

constexpr std::size_t kEntries = 100000;

// "&Oui" to "Effacer : … ?"; any other box ends the run.
class YesDialogs final : public UserDialogs {
public:
    using UserDialogs::inputBox;
    void notice(MessageKind, const QString& text) override { stop(text); }
    void errorBox(const QString& text) override { stop(text); }
    void plainNotice(const QString& text) override { stop(text); }
    Answer question(MessageKind, const QString&) override { return Answer::Yes; }
    int choice(MessageKind, const QString& text, const QStringList&) override {
        stop(text);
        return 0;
    }
    QString inputBox(const QString&, const QString&, const QString& text, InputEcho) override {
        return text;
    }
    std::optional<QString> openFile(const FileDialogSettings&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileDialogSettings&) override { return std::nullopt; }
    PrintChoice printDialog(QPrinter&) override { return PrintChoice::Cancel; }

private:
    [[noreturn]] static void stop(const QString& text) {
        std::fprintf(stderr, "unexpected box: %s\n", text.toUtf8().constData());
        std::abort();
    }
};

// One top-level entry holding the whole sample (kEntries entries with it), and one beside it.
DirectoryTree OneLargeSubtree() {
    const DirectoryTree sample = bench::SampleDirectory(kEntries - 1);
    DirectoryTree tree;
    DirectoryNode* root = tree.AddChildEntry(nullptr, "Annuaire", std::make_unique<EntryRecord>());
    std::vector<DirectoryNode*> parents;
    ForEachWithLevel(sample, [&](const DirectoryNode& node, std::size_t level) {
        DirectoryNode* parent = level == 0 ? root : parents[level - 1];
        parents.resize(level + 1);
        parents[level] =
            tree.AddChildEntry(parent, node.title(), std::make_unique<EntryRecord>(node.record()));
    });
    tree.AddChildEntry(nullptr, "Autre", std::make_unique<EntryRecord>());
    return tree;
}

struct Window {
    bench::Paints paints; // outlives the window, whose tree it watches
    TForm1 form;
    QTreeView* tree = nullptr;
    QAction* undo = nullptr;

    void selectTheSubtree() {
        tree->setCurrentIndex(form.model().index(0, 0));
        QApplication::processEvents();
    }
    double deleteIt() {
        selectTheSubtree();
        return bench::MillisecondsToPaint(paints, [this] { form.Supprimer1Click(); });
    }
    double undoIt() {
        return bench::MillisecondsToPaint(paints, [this] { undo->trigger(); });
    }
    void check(std::size_t entries) {
        if (form.model().tree().EntryCount() != entries) {
            std::fprintf(stderr, "%zu entries where %zu were expected\n",
                         form.model().tree().EntryCount(), entries);
            std::abort();
        }
    }
};

void Deletion(benchmark::State& state, Window& window) {
    for (auto _ : state) {
        state.SetIterationTime(window.deleteIt() / 1e3);
        window.check(1);
        window.undoIt(); // untimed: the tree as it was for the next run
        window.check(kEntries + 1);
    }
}

void UndoOfDeletion(benchmark::State& state, Window& window) {
    for (auto _ : state) {
        window.deleteIt(); // untimed
        window.check(1);
        state.SetIterationTime(window.undoIt() / 1e3);
        window.check(kEntries + 1);
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SetDialogs(std::make_unique<YesDialogs>());
    namespace fs = std::filesystem;
    const fs::path folder = bench::RunFolder("undo");
    const std::string outline = (folder / "annuaire.kxt").string();
    SaveDirectory(OneLargeSubtree(), outline);
    const std::string ini = (folder / "kalepo.ini").string();
    if (std::FILE* f = std::fopen(ini.c_str(), "wb")) {
        std::fprintf(f, "[Last File]\r\n1=%s\r\n", outline.c_str());
        std::fclose(f);
    }

    Window window;
    window.form.FormCreate(QString::fromStdString(ini), QString::fromStdString(folder.string()));
    window.form.show();
    window.tree = window.form.findChild<QTreeView*>("treev");
    window.undo = window.form.findChild<QAction*>("Annuler1");
    window.tree->viewport()->installEventFilter(&window.paints);
    QApplication::processEvents();
    window.check(kEntries + 1);

    benchmark::RegisterBenchmark("delete_subtree/100000", Deletion, std::ref(window))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("undo_delete_subtree/100000", UndoOfDeletion, std::ref(window))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter(RecordingReporter::Key::WithArguments);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Named with "/manual_time" after them, as the runs timed by hand are.
    auto millisecondsOf = [&reporter](const std::string& name) {
        for (const auto& [run, milliseconds] : reporter.times) {
            if (run.rfind(name, 0) == 0)
                return milliseconds;
        }
        return 0.0;
    };
    const double deletion = millisecondsOf("delete_subtree/100000");
    const double undo = millisecondsOf("undo_delete_subtree/100000");
    std::printf("\nS&upprimer of a 100000-entry subtree to painted tree: %.2f ms; Annuler of it: "
                "%.2f ms\n",
                deletion, undo);
    std::printf("undo of a deletion 100000: %.2fx of the deletion (goal 1x)\n", undo / deletion);
    // Quit without the close's questions and saves: the pair stays as it was written.
    window.form.model().clearDirectory();
    fs::remove_all(folder);
    return 0;
}
