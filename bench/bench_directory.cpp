// Load, save and walk a directory of 10 000 and 100 000 entries, each beside a baseline measured
// in the same run, and the memory a loaded entry takes. Ends with one line per goal.

#include "directory/directory_file.h"
#include "sample_directory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <unistd.h>
#include <vector>

using namespace kalepo;

namespace {

namespace fs = std::filesystem;

struct Sample {
    std::string outline; // path of the stored pair
    std::string outlineBytes;
    std::string recordBytes;
    std::size_t entries = 0;
};

fs::path WorkFolder() {
    static const fs::path folder = [] {
        fs::path p = fs::temp_directory_path() / ("kalepo-bench-" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }();
    return folder;
}

const Sample& SampleOf(std::size_t entries) {
    static std::map<std::size_t, Sample> samples;
    auto [it, added] = samples.try_emplace(entries);
    if (added) {
        Sample& s = it->second;
        s.entries = entries;
        s.outline = (WorkFolder() / ("sample" + std::to_string(entries) + ".kxt")).string();
        const DirectoryTree tree = bench::SampleDirectory(entries);
        SaveDirectory(tree, s.outline);
        s.outlineBytes = EncodeOutline(tree);
        std::FILE* f = std::fopen(RecordFilePath(s.outline).c_str(), "rb");
        s.recordBytes.resize(entries * kRecordSize);
        if (std::fread(s.recordBytes.data(), 1, s.recordBytes.size(), f) != s.recordBytes.size())
            std::abort();
        std::fclose(f);
    }
    return it->second;
}

// The baseline of a load: the same bytes read with plain reads into memory taken for them, as a
// load takes new memory for its tree; nothing is built from them.
std::unique_ptr<char[]> ReadPlain(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    const auto size = static_cast<std::size_t>(fs::file_size(path));
    auto bytes = std::make_unique_for_overwrite<char[]>(size);
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::read(fd, bytes.get() + done, size - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return bytes;
}

// The baseline of a save: the same bytes written with the same steps that make a save durable
// (a new file beside the old one, flushed, renamed over it, the folder flushed).
void WriteDurably(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (std::size_t done = 0; done < bytes.size();)
        done += static_cast<std::size_t>(::write(fd, bytes.data() + done, bytes.size() - done));
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.c_str(), path.c_str());
}

void FlushFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(fd);
    ::close(fd);
}

void Load(benchmark::State& state) {
    const Sample& s = SampleOf(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        DirectoryTree tree = LoadDirectory(s.outline);
        // Releasing the tree is not part of the load (nor is freeing the baseline's bytes).
        state.PauseTiming();
        tree.ClearDirectory();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(s.entries));
}

void LoadBaseline(benchmark::State& state) {
    const Sample& s = SampleOf(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto outline = ReadPlain(s.outline);
        auto records = ReadPlain(RecordFilePath(s.outline));
        benchmark::DoNotOptimize(outline.get());
        benchmark::DoNotOptimize(records.get());
        // Giving the memory back is not part of the reading, as releasing a tree is not part of
        // the load.
        state.PauseTiming();
        outline.reset();
        records.reset();
        state.ResumeTiming();
    }
}

void Save(benchmark::State& state) {
    const Sample& s = SampleOf(static_cast<std::size_t>(state.range(0)));
    const DirectoryTree tree = LoadDirectory(s.outline);
    const std::string target = (WorkFolder() / "saved.kxt").string();
    for (auto _ : state)
        SaveDirectory(tree, target);
}

void SaveBaseline(benchmark::State& state) {
    const Sample& s = SampleOf(static_cast<std::size_t>(state.range(0)));
    const std::string target = (WorkFolder() / "plain.kxt").string();
    for (auto _ : state) {
        WriteDurably(target, s.outlineBytes);
        WriteDurably(RecordFilePath(target), s.recordBytes);
        FlushFolder(WorkFolder());
    }
}

void Walk(benchmark::State& state) {
    const Sample& s = SampleOf(static_cast<std::size_t>(state.range(0)));
    const DirectoryTree tree = LoadDirectory(s.outline);
    for (auto _ : state) {
        for (std::size_t i = 0; i < tree.EntryCount(); ++i)
            benchmark::DoNotOptimize(tree.NodeAtIndex(static_cast<long long>(i)));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(s.entries));
}

// The baseline of a walk: the same nodes visited by following the tree's links directly.
void WalkBaseline(benchmark::State& state) {
    const Sample& s = SampleOf(static_cast<std::size_t>(state.range(0)));
    const DirectoryTree tree = LoadDirectory(s.outline);
    for (auto _ : state) {
        for (const DirectoryNode* node = tree.topLevel(0); node;
             node = DirectoryTree::NextInOrder(node))
            benchmark::DoNotOptimize(node);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(s.entries));
}

// Seconds per iteration of each run, by name.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration)
                seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

double HeapInUse() {
    return static_cast<double>(mallinfo2().uordblks);
}

} // namespace

int main(int argc, char** argv) {
    for (const long n : {10000L, 100000L}) {
        benchmark::RegisterBenchmark("load", Load)->Arg(n)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("load_baseline", LoadBaseline)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("save", Save)->Arg(n)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("save_baseline", SaveBaseline)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("walk", Walk)->Arg(n)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("walk_baseline", WalkBaseline)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const Sample& big = SampleOf(100000);
    const double before = HeapInUse();
    const DirectoryTree loaded = LoadDirectory(big.outline);
    const double perEntry = (HeapInUse() - before) / static_cast<double>(loaded.EntryCount());

    auto& t = reporter.seconds;
    const double walkGrowth = (t["walk/100000"] / 100000) / (t["walk/10000"] / 10000);
    std::printf("\nload 100000: %.2fx (goal 2x)\n", t["load/100000"] / t["load_baseline/100000"]);
    std::printf("save 100000: %.2fx (goal 2x)\n", t["save/100000"] / t["save_baseline/100000"]);
    // The walk by index against following the links: a constant ratio means a linear walk (the
    // time per entry of both grows alike from 10000 to 100000, as the nodes outgrow the caches).
    std::printf("walk 100000: %.2fx (goal linear, 1x; per entry 100000 vs 10000: walk %.2fx, "
                "links %.2fx)\n",
                t["walk/100000"] / t["walk_baseline/100000"], walkGrowth,
                (t["walk_baseline/100000"] / 100000) / (t["walk_baseline/10000"] / 10000));
    std::printf("memory 100000: %.0f bytes per entry (goal 1024 bytes)\n", perEntry);
    fs::remove_all(WorkFolder());
    return 0;
}
