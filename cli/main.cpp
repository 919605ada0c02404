// kalepo-cli: check, dump, copy and search a directory without the window, for scripts and
// backups, and take its entries out to vCard or bring vCard contacts in.

#include "cli/find_command.h"
#include "cli/json_dump.h"
#include "cli/standard_output.h"
#include "cli/sync_command.h"
#include "cli/sync_program.h"
#include "cli/vcard_commands.h"
#include "directory/directory_error.h"
#include "directory/directory_file.h"
#include "directory/outline_zero_byte.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <new>
#include <string>
#include <string_view>

namespace {

constexpr int kExitLoadOrSave = 1;
constexpr int kExitUsage = 2;

// The usage, on standard error after a mistake, or on standard output when asked for.
int Usage(std::FILE* out = stderr) {
    std::fputs("Usage :\n"
               "  kalepo-cli check FICHIER.kxt          vérifie le répertoire et compte ses items\n"
               "  kalepo-cli dump FICHIER.kxt           écrit le répertoire en JSON (UTF-8)\n"
               "  kalepo-cli copy SOURCE.kxt CIBLE.kxt  copie le répertoire sous un autre nom\n"
               "  kalepo-cli --help                     affiche cette aide\n",
               out);
    std::fputs(std::string(kalepo::kFindUsage).c_str(), out);
    std::fputs(std::string(kalepo::kVCardUsage).c_str(), out);
    std::fputs(std::string(kalepo::cli::kSyncUsage).c_str(), out);
    return out == stderr ? kExitUsage : 0;
}

int WriteFailed() {
    std::fprintf(stderr, "%s\n", std::string(kalepo::kStandardOutputFailedText).c_str());
    return kExitLoadOrSave;
}

// The sync runs as kalepo-sync, with the same arguments: only a sync loads the network library.
int RunSync(char** argv) {
    char own[4096];
    const ssize_t length = ::readlink("/proc/self/exe", own, sizeof own - 1);
    const std::string program =
        length > 0 ? kalepo::cli::SyncProgramPath(std::string(own, static_cast<std::size_t>(length)))
                   : std::string();
    if (program.empty()) {
        std::fputs("Le programme de synchronisation (kalepo-sync) est introuvable\n", stderr);
        return kExitLoadOrSave;
    }
    std::fflush(nullptr);
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "Impossible de lancer %s : %s\n", program.c_str(), std::strerror(errno));
    return kExitLoadOrSave;
}

int Run(std::string_view command, int argc, char** argv) {
    if (command == "sync")
        return RunSync(argv);
    if ((command == "--help" || command == "-h") && argc == 2)
        return Usage(stdout);
    // check and dump only read: the record file is opened for reading alone, so that a backup on
    // read-only media can be looked at.
    if (command == "check" && argc == 3) {
        // The outline is read a second time for its zero byte, under the same reader's lock, so
        // that both readings see one save.
        const kalepo::DirectoryLock reading(argv[2], kalepo::fileio::LockKind::Shared);
        const auto tree = kalepo::LoadDirectory(argv[2], kalepo::RecordAccess::ReadOnly, reading);
        std::printf("%zu items\n", tree.EntryCount());
        if (const auto end = kalepo::OutlineZeroByteEnd(argv[2], reading))
            std::fprintf(stderr, "%s\n", kalepo::ZeroByteEndText(argv[2], *end).c_str());
        return 0;
    }
    if (command == "dump" && argc == 3) {
        const auto tree = kalepo::LoadDirectory(argv[2], kalepo::RecordAccess::ReadOnly);
        // Written as it is made: the text of a deep directory may be far larger than memory.
        kalepo::WriteDirectoryJson(tree, kalepo::WriteToStandardOutput);
        return 0;
    }
    if (command == "copy" && argc == 4) {
        // The source is only read either, so it may lie on read-only media too.
        const auto tree = kalepo::LoadDirectory(argv[2], kalepo::RecordAccess::ReadOnly);
        kalepo::SaveDirectory(tree, argv[3]);
        return 0;
    }
    if (const auto code = kalepo::RunFindCommand(command, argc, argv))
        return *code;
    if (const auto code = kalepo::RunVCardCommand(command, argc, argv))
        return *code;
    return Usage();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    try {
        const int code = Run(argv[1], argc, argv);
        // The last of the text leaves only now; a file system may report its failure at the close.
        if (std::fflush(stdout) != 0 || std::fclose(stdout) != 0)
            return WriteFailed();
        return code;
    } catch (const kalepo::StandardOutputFailed&) {
        return WriteFailed();
    } catch (const kalepo::DirectoryError& error) {
        std::fprintf(stderr, "%s\n", kalepo::ErrorDisplayText(error.what()).c_str());
        return kExitLoadOrSave;
    } catch (const std::bad_alloc&) {
        // Whatever ran out of memory, nothing was written over a file: say so as the window does.
        std::fprintf(stderr, "%s\n", kalepo::ErrorDisplayText(kalepo::kOutOfMemory).c_str());
        return kExitLoadOrSave;
    }
}
