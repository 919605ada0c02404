// The search in the entries on a directory of 1 000 000 entries, beside LoadDirectory of the
// same directory in the same run: a number ("+33 6 12 34 56 78", looked for by its digits in
// every field) and a word ("république", without case or accents), each over the whole tree at
// once as kalepo-cli find does, and in the window's slices of 20 000 entries, whose longest
// slice is what a keystroke may wait at most.

#include "directory/directory_file.h"
#include "directory/entry_search.h"
#include "recording_reporter.h"
#include "sample_directory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>

using namespace kalepo;
using kalepo::bench::RecordingReporter;

namespace {

namespace fs = std::filesystem;

constexpr long kEntries = 1000000;
constexpr std::size_t kSlice = 20000; // as the window's box
constexpr char kNumber[] = "+33 6 12 34 56 78";
constexpr char kWord[] = "r\xE9publique";

const std::string& SamplePair() {
    static const std::string outline = [] {
        const std::string path = (bench::RunFolder("entry-search") / "annuaire.kxt").string();
        SaveDirectory(bench::SampleDirectory(kEntries), path);
        return path;
    }();
    return outline;
}

const DirectoryTree& SampleTree() {
    static const DirectoryTree tree = LoadDirectory(SamplePair(), RecordAccess::ReadOnly);
    return tree;
}

// The baseline: the directory read from its pair, its release untimed.
void Load(benchmark::State& state) {
    std::optional<DirectoryTree> tree;
    for (auto _ : state) {
        tree.emplace(LoadDirectory(SamplePair(), RecordAccess::ReadOnly));
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
}

void SearchAtOnce(benchmark::State& state, const char* text) {
    const DirectoryTree& tree = SampleTree();
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        ForEachEntryHit(tree, EntryMatcher(text), [&hits](const EntryHit&) { ++hits; });
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits);
}

double longestSliceMs = 0;

void SearchInSlices(benchmark::State& state, const char* text) {
    const DirectoryTree& tree = SampleTree();
    for (auto _ : state) {
        EntrySearch search(tree, EntryMatcher(text));
        std::size_t hits = 0;
        bool more = true;
        while (more) {
            const auto start = std::chrono::steady_clock::now();
            more = search.step(kSlice, [&hits](const EntryHit&) { ++hits; });
            const std::chrono::duration<double, std::milli> slice =
                std::chrono::steady_clock::now() - start;
            longestSliceMs = std::max(longestSliceMs, slice.count());
        }
        benchmark::DoNotOptimize(hits);
    }
}

} // namespace

int main(int argc, char** argv) {
    SampleTree(); // made and loaded once, before anything is timed
    auto add = [](const char* name, auto run) {
        benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond)->MinTime(3.0);
    };
    add("load", Load);
    add("search_number", [](benchmark::State& s) { SearchAtOnce(s, kNumber); });
    add("search_word", [](benchmark::State& s) { SearchAtOnce(s, kWord); });
    add("search_number_in_slices", [](benchmark::State& s) { SearchInSlices(s, kNumber); });
    add("search_word_in_slices", [](benchmark::State& s) { SearchInSlices(s, kWord); });
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto& t = reporter.times;
    const double load = t["load"];
    std::printf("\nLoadDirectory 1000000: %.0f ms\n", load);
    std::printf("search in the entries 1000000, a number: %.2fx of loading them (goal 1x)\n",
                t["search_number"] / load);
    std::printf("search in the entries 1000000, a word: %.2fx of loading them (goal 1x)\n",
                t["search_word"] / load);
    std::printf("search in the entries 1000000 in slices of %zu, a number: %.2fx, a word: %.2fx "
                "of loading them; longest slice %.1f ms (information)\n",
                kSlice, t["search_number_in_slices"] / load, t["search_word_in_slices"] / load,
                longestSliceMs);
    fs::remove_all(fs::path(SamplePair()).parent_path());
    return 0;
}
