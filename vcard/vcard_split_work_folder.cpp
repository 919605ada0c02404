#include "vcard_split_work_folder.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kalepo::vcard {

namespace {

constexpr std::string_view kMark = ".kalepo-split-";

// Enough of the place's name to recognise it, short enough that the work folder's name stays
// within the system's limit (255 bytes) whatever the place is called. Cut between two characters,
// never inside one.
constexpr std::size_t kNameKept = 100;

std::string PlaceName(const std::string& place) {
    const auto slash = place.find_last_of('/');
    std::string name = slash == std::string::npos ? place : place.substr(slash + 1);
    if (name.size() > kNameKept) {
        std::size_t cut = kNameKept;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return name;
}

// The start of every work folder's name for the place: ".contacts.kalepo-split-".
std::string WorkFolderNameStart(const std::string& place) {
    return "." + PlaceName(place) + std::string(kMark);
}

std::string InFolder(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The writer's process id from the rest of a work folder's name, "<pid>-<n>"; nothing when the
// rest is not exactly that (another place's folder whose name only starts alike).
std::optional<pid_t> WriterOf(std::string_view rest) {
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 10 || dash + 1 == rest.size())
        return std::nullopt;
    auto digits = [](std::string_view text) {
        return text.find_first_not_of("0123456789") == std::string_view::npos &&
               (text.size() == 1 || text.front() != '0');
    };
    const std::string_view pid = rest.substr(0, dash);
    if (!digits(pid) || !digits(rest.substr(dash + 1)))
        return std::nullopt;
    const long long value = std::stoll(std::string(pid));
    if (value <= 0 || value > INT_MAX)
        return std::nullopt;
    return static_cast<pid_t>(value);
}

// Whether the process that wrote the folder has ended. This process's own id on a folder it does
// not hold can only be a dead run's whose id came round again.
bool WriterIsGone(pid_t pid) {
    return pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH);
}

} // namespace

std::unique_ptr<SplitWorkFolder> SplitWorkFolder::create(const std::string& place) {
    const std::string stem = InFolder(fileio::FolderOf(place), WorkFolderNameStart(place)) +
                             std::to_string(::getpid()) + "-";
    // A number of its own for each folder of this process, and more when a dead run with the same
    // id left one that could not be removed.
    static std::atomic<unsigned> made{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = stem + std::to_string(made++);
        // The umask applies, as for any new folder: the folder put in place has the usual rights.
        if (::mkdir(path.c_str(), 0777) != 0) {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        fileio::File folder;
        if (!fileio::OpenFolder(path, folder)) {
            ::rmdir(path.c_str());
            return nullptr;
        }
        // Held until the folder is put in place or removed. Another run only ever holds it for a
        // moment, to look whether its writer is gone. A file system without locks refuses it; the
        // folder is then never taken for a dead run's, since those runs cannot take its lock
        // either.
        while (::flock(folder.handle(), LOCK_EX) != 0 && errno == EINTR) {
        }
        return std::unique_ptr<SplitWorkFolder>(new SplitWorkFolder(path, std::move(folder)));
    }
    return nullptr;
}

SplitWorkFolder::~SplitWorkFolder() {
    // Removed while still locked: another run never sees it half removed and free.
    if (!placed_)
        fileio::RemoveFolderTree(path_);
}

fileio::Result SplitWorkFolder::putInPlace(const std::string& place) {
    const fileio::Result result = fileio::Replace(path_, place);
    placed_ = static_cast<bool>(result);
    return result;
}

void RemoveDeadRunsFolders(const std::string& place) {
    const std::string folder = fileio::FolderOf(place);
    const std::string start = WorkFolderNameStart(place);
    std::vector<std::pair<std::string, pid_t>> candidates;
    if (DIR* entries = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(entries)) {
            const std::string_view name = entry->d_name;
            if (name.size() > start.size() && name.substr(0, start.size()) == start) {
                if (const std::optional<pid_t> writer = WriterOf(name.substr(start.size())))
                    candidates.emplace_back(std::string(name), *writer);
            }
        }
        ::closedir(entries);
    }
    for (const auto& [name, writer] : candidates) {
        const std::string path = InFolder(folder, name);
        // The folder itself, never what a link of that name points to.
        const int handle = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (handle < 0)
            continue;
        const fileio::File held(handle);
        struct stat st {};
        if (::fstat(handle, &st) != 0 || st.st_uid != ::geteuid())
            continue;
        // Both must say the writer is gone: the lock, which a live writer holds from just after
        // it made the folder, and the process id, which covers that moment.
        if (::flock(handle, LOCK_EX | LOCK_NB) != 0 || !WriterIsGone(writer))
            continue;
        fileio::RemoveFolderTree(path);
    }
}

} // namespace kalepo::vcard
