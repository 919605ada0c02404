// The window on a directory of 100 entries, from its launch to the first paint of its tree,
// beside a bare Qt main window with a tree view of 100 rows launched the same way in the same
// run. Each is a process of its own on Qt's offscreen platform; each reports the clock at its
// first paint and ends there.
//
// For the record, a floor is measured in the same turns: the same main window, its controls,
// fonts and pictures, shown with the same 100 entries put straight into its tree and nothing of
// the program's start-up work. What the program takes beyond the floor is its own; what the floor
// takes beyond the bare window is Qt making and painting the controls the window is made of.

#include "bench_figures.h"
#include "directory/directory_file.h"
#include "sample_directory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using kalepo::bench::Median;

namespace fs = std::filesystem;

long long Now() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Milliseconds from the launch of `program` to the first paint it reports.
double LaunchToFirstPaint(const std::string& program) {
    int output[2];
    if (::pipe(output) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    // Nothing either prints on its error output is part of the measure.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    const long long start = Now();
    pid_t child = 0;
    if (posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environ) != 0)
        std::abort();
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(output[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty())
        std::abort();
    return static_cast<double>(std::stoll(text) - start) / 1e6;
}

} // namespace

int main() {
    const fs::path folder = kalepo::bench::RunFolder("startup");
    // The program finds its settings beside itself, as an uninstalled copy does; they name the
    // directory to open.
    const fs::path program = folder / "kalepo";
    fs::copy_file(KALEPO_STARTUP_PROGRAM, program);
    const std::string outline = (folder / "annuaire.kxt").string();
    kalepo::SaveDirectory(kalepo::bench::SampleDirectory(100), outline);
    {
        std::FILE* f = std::fopen((folder / "kalepo.ini").c_str(), "wb");
        std::fprintf(f, "[Last File]\r\n1=%s\r\n", outline.c_str());
        std::fclose(f);
    }
    // The same surroundings for both: Qt's offscreen platform (an X server's own delays would
    // swamp the difference, and no window shows on the desktop of whoever runs the benchmarks),
    // and a runtime folder of this run's own for the single-instance lock.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path runtime = folder / "runtime";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

    constexpr int kRuns = 15;
    std::vector<double> kalepo, bare, alone;
    // Each once before counting: the files in the cache.
    LaunchToFirstPaint(program.string());
    LaunchToFirstPaint(KALEPO_BARE_WINDOW);
    LaunchToFirstPaint(KALEPO_WINDOW_ALONE);
    for (int run = 0; run < kRuns; ++run) {
        kalepo.push_back(LaunchToFirstPaint(program.string()));
        bare.push_back(LaunchToFirstPaint(KALEPO_BARE_WINDOW));
        alone.push_back(LaunchToFirstPaint(KALEPO_WINDOW_ALONE));
    }
    fs::remove_all(folder);
    std::printf("launch to first paint, 100 entries: %.1f ms; bare Qt main window with a tree view "
                "of 100 rows: %.1f ms (medians of %d, taken in turn)\n",
                Median(kalepo), Median(bare), kRuns);
    std::printf("the same window alone, its 100 entries put straight into it: %.1f ms\n",
                Median(alone));
    std::printf("start against its floor, 100 entries: %.2fx of the same window shown with "
                "nothing read (goal 1.10x)\n",
                Median(kalepo) / Median(alone));
    std::printf("start 100: %.2fx of a bare Qt main window; the floor is %.2fx of it "
                "(information)\n",
                Median(kalepo) / Median(bare), Median(alone) / Median(bare));
    return 0;
}
