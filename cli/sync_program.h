#pragma once
// Where kalepo-cli and the window find kalepo-sync: beside the running program (a build folder),
// else in the library folder of an installed Kalepo.

#include <string>

namespace kalepo::cli {

// The path of kalepo-sync for the program at `ownPath` (its /proc/self/exe), or empty.
std::string SyncProgramPath(const std::string& ownPath);

} // namespace kalepo::cli
