#include "vcard_commands.h"

#include "directory/directory_error.h"
#include "standard_output.h"
#include "vcard/vcard_files.h"
#include "vcard/vcard_report.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <signal.h>
#include <string>

namespace kalepo {

namespace {

constexpr int kExitFailed = 1;

// "-" names standard output, as for most tools; a file named so is reached as "./-".
bool NamesStandardOutput(std::string_view output) {
    return output == "-";
}

int ExportVCard(int argc, char** argv) {
    const bool toFile = argc == 4 && !NamesStandardOutput(argv[3]);
    if (toFile)
        vcard::RefuseDirectoryAsOutput(argv[2], argv[3]);
    const std::string text = vcard::ExportDirectory(argv[2]);
    if (toFile)
        vcard::WriteFileSafely(argv[3], text);
    else
        WriteToStandardOutput(text);
    return 0;
}

int ImportVCard(char** argv) {
    const vcard::ImportResult result = vcard::ImportFile(argv[2], argv[3]);
    std::printf("%s\n", vcard::AddedText(result.added).c_str());
    for (const std::string& line : vcard::ImportReportLines(result))
        std::printf("%s\n", line.c_str());
    return 0;
}

// The signals that ask a run to end: Ctrl+C, a kill's default, a closed terminal.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The signal caught, or 0. Only a lock-free atomic may be written from a signal handler.
std::atomic<int> caughtSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void NoteStopSignal(int signal) {
    caughtSignal.store(signal, std::memory_order_relaxed);
}

// While it lives, the stop signals only ask the export to stop: it then stops between two cards
// and removes its hidden work folder, which the signal's default action (ending the process at
// once) would leave behind with up to a hundred thousand files. A signal the tool was started
// with ignored (nohup, a background job of a script) stays ignored.
class StopSignals {
public:
    StopSignals() {
        caughtSignal.store(0, std::memory_order_relaxed);
        struct sigaction noting {};
        noting.sa_handler = NoteStopSignal;
        sigfillset(&noting.sa_mask);
        noting.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
            ::sigaction(kStopSignals[i], nullptr, &former_[i]);
            if (former_[i].sa_handler != SIG_IGN)
                ::sigaction(kStopSignals[i], &noting, nullptr);
        }
    }
    ~StopSignals() {
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
            ::sigaction(kStopSignals[i], &former_[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool caught() const { return caughtSignal.load(std::memory_order_relaxed) != 0; }

    // Once the work is cleaned up, ends the process as the signal would have, so that the shell
    // and the script see it (status 128 + the signal's number). Returns when none was caught.
    void endLikeTheCaughtSignal() const {
        const int signal = caughtSignal.load(std::memory_order_relaxed);
        if (signal == 0)
            return;
        std::fflush(nullptr);
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        ::sigaction(signal, &byDefault, nullptr);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(signal);
        std::_Exit(128 + signal); // not reached: the signal's default is to end the process
    }

private:
    struct sigaction former_[std::size(kStopSignals)]{};
};

void ExportToFolderStoppable(const std::string& outlinePath, const std::string& folderPath) {
    const StopSignals stop;
    try {
        vcard::ExportDirectoryToFolder(
            outlinePath, folderPath, [&stop](std::size_t, std::size_t) { return !stop.caught(); });
    } catch (const vcard::Cancelled&) {
        // Stopped by a signal: the work folder is gone already.
    } catch (...) {
        // A failure that came with a signal ends as the signal asked.
        stop.endLikeTheCaughtSignal();
        throw;
    }
    // A signal that came after the last card and the rename still ends the process by it.
    stop.endLikeTheCaughtSignal();
}

} // namespace

// "--split FOLDER" before or after the directory: one file per card in a new folder.
std::optional<int> ExportToFolder(int argc, char** argv) {
    constexpr std::string_view kSplit = "--split";
    if (argc != 5)
        return std::nullopt;
    if (argv[2] == kSplit)
        ExportToFolderStoppable(argv[4], argv[3]);
    else if (argv[3] == kSplit)
        ExportToFolderStoppable(argv[2], argv[4]);
    else
        return std::nullopt;
    return 0;
}

std::optional<int> RunVCardCommand(std::string_view command, int argc, char** argv) {
    try {
        if (command == "export-vcard" && argc == 5)
            return ExportToFolder(argc, argv);
        // "--split" without its folder is a mistake, not a directory's name.
        if (command == "export-vcard" && (argc == 3 || argc == 4) &&
            std::string_view(argv[2]) != "--split" &&
            (argc == 3 || std::string_view(argv[3]) != "--split"))
            return ExportVCard(argc, argv);
        if (command == "import-vcard" && argc == 4)
            return ImportVCard(argv);
    } catch (const vcard::VCardError& error) {
        std::fprintf(stderr, "%s\n", ErrorDisplayText(error.what()).c_str());
        return kExitFailed;
    }
    return std::nullopt;
}

} // namespace kalepo
