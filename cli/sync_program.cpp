/*
 * Looks for an executable kalepo-sync beside the given program, then in ../libexec/kalepo relative
 * to it, and returns the first one found or empty.
 */
#include "cli/sync_program.h"

#include <unistd.h>

namespace kalepo::cli {

std::string SyncProgramPath(const std::string& ownPath) {
    const auto slash = ownPath.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    const std::string folder = ownPath.substr(0, slash);
    for (const std::string& candidate :
         {folder + "/kalepo-sync", folder + "/../libexec/kalepo/kalepo-sync"}) {
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

} // namespace kalepo::cli
