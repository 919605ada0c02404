/*
 * Runs the tool through the shell under a 60-second timeout. Its output and errors go to scratch
 * files that are read back once it ends.
 */
#include "tests/support/cli_run.h"

#include <cstdlib>
#include <sys/wait.h>

namespace kalepo::testing {

CliRun RunCli(const std::string& cli, const std::string& arguments, const TempFolder& scratch,
              const std::string& limits) {
    const std::string out = scratch.file("out"), err = scratch.file("err");
    const std::string command =
        limits + "timeout 60 " + cli + " " + arguments + " >" + out + " 2>" + err;
    const int raw = std::system(command.c_str());
    // Gives -1 when the shell did not exit normally, for instance when it was killed by a signal.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFileBytes(out), ReadFileBytes(err)};
}

} // namespace kalepo::testing
