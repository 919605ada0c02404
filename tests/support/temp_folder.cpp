/*
 * Creates a unique folder under the system temp directory with mkdtemp and opens it to every user.
 * On destruction it gives the owner full access again throughout, then removes it recursively.
 * Also provides whole-file byte reads and writes, and a scoped switch of the effective group and
 * user to kNobody while the process runs as root.
 */
#include "temp_folder.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace kalepo::testing {

namespace {
constexpr uid_t kNobody = 65534;
}

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kalepo-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp replaces the six X in place, so it needs a writable, null-terminated copy of the
    // pattern.
    if (!::mkdtemp(name.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = name.data();
    // Opened to all users so that code running under AsOrdinaryUser can still create files here.
    std::filesystem::permissions(path_, std::filesystem::perms::all);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Give back write access that a test took away, so that everything can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // A file that cannot be opened gives an empty string.
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

AsOrdinaryUser::AsOrdinaryUser() {
    if (::geteuid() == 0) {
        // The group is switched first: once the effective user is no longer root, setegid would be
        // refused. The destructor restores the user first for the same reason.
        if (::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0)
            throw std::runtime_error("cannot switch to an ordinary user");
        switched_ = true;
    }
}

AsOrdinaryUser::~AsOrdinaryUser() {
    if (switched_) {
        (void)::seteuid(0);
        (void)::setegid(0);
    }
}

} // namespace kalepo::testing
