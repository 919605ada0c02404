#pragma once
// Test helpers for files that are not plain files: named pipes, and a record of everything in a
// folder so that a test can tell that nothing in it changed.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kalepo::testing {

// Makes a named pipe at the path.
void MakeFifo(const std::string& path);

// Every entry of the folder (not below it) by name: "file:" and its bytes, "fifo", "folder",
// or "link:" and where it points.
std::map<std::string, std::string> FolderContents(const std::string& folder);

// Runs `work` and tells whether it came back without waiting on any of the named pipes. Should it
// wait on one for more than a few seconds, the pipe is opened and closed from the other end so
// that the work ends all the same (and the test can fail instead of hanging).
bool EndsWithoutWaitingOn(const std::vector<std::string>& fifos, const std::function<void()>& work);

} // namespace kalepo::testing
