// Load, save and walk a directory of 10 000 and 100 000 entries, each beside a baseline measured
// in the same run, and the memory a loaded entry takes; `kalepo-cli check` and a save of
// 1 000 000 entries beside theirs. Ends with one line per goal.

#include "directory/directory_file.h"
#include "bench_figures.h"
#include "recording_reporter.h"
#include "sample_directory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace kalepo;
using kalepo::bench::RecordingReporter;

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

// The heap in use, the large blocks that malloc takes straight from the system included.
double HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// The baseline of `kalepo-cli check`, run as a process of its own like the tool: the pair's bytes
// read into one buffer taken for all of them.
int ReadIntoOneBuffer(int count, char** paths) {
    std::size_t total = 0;
    for (int i = 0; i < count; ++i)
        total += static_cast<std::size_t>(fs::file_size(paths[i]));
    auto bytes = std::make_unique_for_overwrite<char[]>(total);
    std::size_t done = 0;
    for (int i = 0; i < count; ++i) {
        const int fd = ::open(paths[i], O_RDONLY);
        for (ssize_t n; (n = ::read(fd, bytes.get() + done, total - done)) > 0;)
            done += static_cast<std::size_t>(n);
        ::close(fd);
    }
    benchmark::DoNotOptimize(bytes.get());
    std::printf("%zu bytes\n", done);
    return done == total ? 0 : 1;
}

// Runs a program to its end, its output thrown away: the seconds from its start to its end.
double RunProcess(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        std::abort();
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
    return std::chrono::duration<double>(end - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--read-into-one-buffer") == 0)
        return ReadIntoOneBuffer(argc - 2, argv + 2);
    benchmark::RegisterBenchmark("save", Save)->Arg(1000000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("save_baseline", SaveBaseline)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond);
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
    RecordingReporter reporter(RecordingReporter::Key::WithArguments);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto bytesPerEntry = [](const Sample& sample) {
        const double before = HeapInUse();
        const DirectoryTree loaded = LoadDirectory(sample.outline);
        return (HeapInUse() - before) / static_cast<double>(loaded.EntryCount());
    };
    const double perEntry = bytesPerEntry(SampleOf(100000));
    const Sample& million = SampleOf(1000000);
    const double perEntryMillion = bytesPerEntry(million);

    // The tool and its baseline, each a process of its own, taken in turn so that both meet the
    // same load of the machine; both read the pair from the page cache.
    std::vector<double> checks, reads;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    for (int run = 0; run < 7; ++run) {
        checks.push_back(RunProcess({KALEPO_CLI_PATH, "check", million.outline}));
        reads.push_back(RunProcess(
            {self, "--read-into-one-buffer", million.outline, RecordFilePath(million.outline)}));
    }
    std::printf("\nkalepo-cli check 1000000: %.0f ms; the same bytes read into one buffer: %.0f ms "
                "(medians of 7)\n",
                bench::Median(checks) * 1e3, bench::Median(reads) * 1e3);

    auto& t = reporter.times;
    const double walkGrowth = (t["walk/100000"] / 100000) / (t["walk/10000"] / 10000);
    std::printf("\nload 100000: %.2fx (goal 2x)\n", t["load/100000"] / t["load_baseline/100000"]);
    std::printf("kalepo-cli check 1000000: %.2fx of reading the same bytes into one buffer "
                "(goal 3x)\n",
                bench::Median(checks) / bench::Median(reads));
    std::printf("save 100000: %.2fx (goal 2x)\n", t["save/100000"] / t["save_baseline/100000"]);
    std::printf("save 1000000: %.2fx (goal 2x)\n", t["save/1000000"] / t["save_baseline/1000000"]);
    // The walk by index against following the links: a constant ratio means a linear walk (the
    // time per entry of both grows alike from 10000 to 100000, as the nodes outgrow the caches).
    std::printf("walk 100000: %.2fx (goal linear, 1x; per entry 100000 vs 10000: walk %.2fx, "
                "links %.2fx)\n",
                t["walk/100000"] / t["walk_baseline/100000"], walkGrowth,
                (t["walk_baseline/100000"] / 100000) / (t["walk_baseline/10000"] / 10000));
    std::printf("memory 100000: %.0f bytes per entry (goal 400 bytes)\n", perEntry);
    std::printf("memory 1000000: %.0f bytes per entry (goal 400 bytes)\n", perEntryMillion);
    fs::remove_all(WorkFolder());
    return 0;
}
