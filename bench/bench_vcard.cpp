// kalepo-cli's vCard commands on a directory of 100 000 entries, each beside a load and a save
// of the same directory in the same run: the least work that reads a directory and writes one.
// Ends with one line per goal, and beside the split's goal its floor: the least work that
// leaves the same files on the disk.

#include "directory/directory_file.h"
#include "recording_reporter.h"
#include "sample_directory.h"
#include "vcard/vcard_files.h"

#include <benchmark/benchmark.h>

#include "vcard/vcard_export.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace kalepo;
using kalepo::bench::RecordingReporter;

namespace {

namespace fs = std::filesystem;

constexpr long kEntries = 100000;

fs::path WorkFolder() {
    static const fs::path folder = [] {
        fs::path p =
            fs::temp_directory_path() / ("kalepo-bench-vcard-" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }();
    return folder;
}

// The sample directory's pair, and the same directory as a vCard file.
struct Sample {
    std::string outline;
    std::string vcard;
};

const Sample& TheSample() {
    static const Sample sample = [] {
        Sample s;
        s.outline = (WorkFolder() / "sample.kxt").string();
        s.vcard = (WorkFolder() / "sample.vcf").string();
        SaveDirectory(bench::SampleDirectory(kEntries), s.outline);
        vcard::WriteFileSafely(s.vcard, vcard::ExportDirectory(s.outline));
        return s;
    }();
    return sample;
}

void RemovePair(const std::string& outline) {
    fs::remove(outline);
    fs::remove(RecordFilePath(outline));
}

// The baseline: the directory loaded and saved again, as "kalepo-cli copy" does.
void LoadSave(benchmark::State& state) {
    const Sample& s = TheSample();
    const std::string target = (WorkFolder() / "copy.kxt").string();
    for (auto _ : state)
        SaveDirectory(LoadDirectory(s.outline), target);
}

void ExportVCard(benchmark::State& state) {
    const Sample& s = TheSample();
    const std::string target = (WorkFolder() / "export.vcf").string();
    for (auto _ : state)
        vcard::WriteFileSafely(target, vcard::ExportDirectory(s.outline));
}

// One file per card into a new folder; the folder of the last run is removed untimed. Its
// baseline is export_vcard: the same cards into one file.
void ExportSplit(benchmark::State& state) {
    const Sample& s = TheSample();
    const std::string target = (WorkFolder() / "split").string();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(target);
        state.ResumeTiming();
        vcard::ExportDirectoryToFolder(s.outline, target);
    }
}

// The split's cards, named as it names them, made once and kept in memory.
const std::vector<std::pair<std::string, std::string>>& SplitCards() {
    static const auto cards = [] {
        std::vector<std::pair<std::string, std::string>> made;
        const DirectoryTree tree = LoadDirectory(TheSample().outline, RecordAccess::ReadOnly);
        vcard::ForEachExportedCard(tree, [&](std::string_view uid, std::string_view card) {
            made.emplace_back(std::string(uid) + ".vcf", std::string(card));
        });
        return made;
    }();
    return cards;
}

// The floor under the split, for the record: the least work that leaves the same files on the
// disk. The same 100 000 files, of the same bytes, created in an empty folder with openat, write
// and close, then one syncfs; no directory read, no card made, no folder renamed. The folder of
// the last run is removed and a new empty one made untimed.
void SplitFloor(benchmark::State& state) {
    const auto& cards = SplitCards();
    const std::string target = (WorkFolder() / "floor").string();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(target);
        fs::create_directory(target);
        state.ResumeTiming();
        const int folder = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            std::abort();
        for (const auto& [name, card] : cards) {
            const int fd =
                ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 || ::write(fd, card.data(), card.size()) != static_cast<ssize_t>(card.size()))
                std::abort();
            ::close(fd);
        }
        if (::syncfs(folder) != 0)
            std::abort();
        ::close(folder);
    }
}

// Into a new pair each time, as a first import makes it.
void ImportVCard(benchmark::State& state) {
    const Sample& s = TheSample();
    const std::string target = (WorkFolder() / "import.kxt").string();
    for (auto _ : state) {
        state.PauseTiming();
        RemovePair(target);
        state.ResumeTiming();
        benchmark::DoNotOptimize(vcard::ImportFile(s.vcard, target));
    }
}

// About 10 MB of cards, as `card(i)` writes card i.
template <typename Card> std::string TenMegabytes(Card card) {
    constexpr std::size_t kSize = 10u << 20;
    std::string text;
    text.reserve(kSize + (64u << 10));
    for (long i = 0; text.size() < kSize; ++i)
        text += card(i);
    return text;
}

// Ordinary cards: a name, two numbers, a mail address and a note.
std::string PlainCard(long i) {
    const std::string n = std::to_string(i);
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Contact " + n + "\r\nN:Contact " + n +
           ";;;;\r\nTEL;TYPE=cell:06 12 34 " + n + "\r\nTEL;TYPE=work:01 23 45 " + n +
           "\r\nEMAIL;TYPE=internet:contact" + n + "@exemple.fr\r\nNOTE:Rappeler le " + n +
           "\\, avant midi.\r\nCATEGORIES:Amis\r\nEND:VCARD\r\n";
}

// Cards of a megabyte each, made to be slow: every line declares a character set of its own that
// no reader knows, or is a property of its own whose BASE64 value is not text. Each has to be
// told once per card.
std::string HostileCard(long i) {
    std::string card = "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Carte " + std::to_string(i) + "\r\n";
    for (long line = 0; card.size() < (1u << 20); ++line) {
        const std::string n = std::to_string(i) + "-" + std::to_string(line);
        if (line % 2 == 0)
            card += "NOTE;CHARSET=X-JEU-" + n + ":caf\xE9\r\n";
        else
            card += "X-PROPRIETE-" + n + ";ENCODING=BASE64:AAEC/w==\r\n";
    }
    return card + "END:VCARD\r\n";
}

const std::string& PlainFile() {
    static const std::string path = [] {
        const std::string p = (WorkFolder() / "plain.vcf").string();
        vcard::WriteFileSafely(p, TenMegabytes(PlainCard));
        return p;
    }();
    return path;
}

const std::string& HostileFile() {
    static const std::string path = [] {
        const std::string p = (WorkFolder() / "hostile.vcf").string();
        vcard::WriteFileSafely(p, TenMegabytes(HostileCard));
        return p;
    }();
    return path;
}

// A file of 10 MB into a new pair, as a first import makes it.
void ImportTenMegabytes(benchmark::State& state, const std::string& file) {
    const std::string target = (WorkFolder() / "ten.kxt").string();
    for (auto _ : state) {
        state.PauseTiming();
        RemovePair(target);
        state.ResumeTiming();
        benchmark::DoNotOptimize(vcard::ImportFile(file, target));
    }
}

} // namespace

int main(int argc, char** argv) {
    // A few seconds each, so that one slow run on a busy machine does not decide the ratio.
    benchmark::RegisterBenchmark("load_save", LoadSave)
        ->Arg(kEntries)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3.0);
    benchmark::RegisterBenchmark("export_vcard", ExportVCard)
        ->Arg(kEntries)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3.0);
    benchmark::RegisterBenchmark("export_vcard_split", ExportSplit)
        ->Arg(kEntries)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3.0);
    benchmark::RegisterBenchmark("split_floor", SplitFloor)
        ->Arg(kEntries)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3.0);
    benchmark::RegisterBenchmark("import_vcard", ImportVCard)
        ->Arg(kEntries)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3.0);
    // The baseline of the hostile file: as many megabytes of ordinary cards.
    benchmark::RegisterBenchmark(
        "import_plain_10MB",
        [](benchmark::State& state) { ImportTenMegabytes(state, PlainFile()); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark(
        "import_hostile_10MB",
        [](benchmark::State& state) { ImportTenMegabytes(state, HostileFile()); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto& t = reporter.times;
    const double baseline = t["load_save"];
    std::printf("\nexport-vcard 100000: %.2fx of load + save (goal 3x)\n",
                t["export_vcard"] / baseline);
    std::printf("import-vcard 100000: %.2fx of load + save (goal 3x)\n",
                t["import_vcard"] / baseline);
    std::printf("split against its floor, 100000 cards: %.2fx of the same 100000 files created "
                "(openat, write, close) with one flush (syncfs), %.0f ms (goal 1.2x)\n",
                t["export_vcard_split"] / t["split_floor"], t["split_floor"]);
    std::printf("export-vcard --split 100000: %.2fx of the export to one file; the floor is %.2fx "
                "of it (information)\n",
                t["export_vcard_split"] / t["export_vcard"], t["split_floor"] / t["export_vcard"]);
    std::printf("import-vcard 10 MB of hostile cards (many character sets, many property names): "
                "%.2fx of 10 MB of plain cards (goal 3x)\n",
                t["import_hostile_10MB"] / t["import_plain_10MB"]);
    fs::remove_all(WorkFolder());
    return 0;
}
