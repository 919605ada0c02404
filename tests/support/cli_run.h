#pragma once
// kalepo-cli as a process of its own, as a script runs it.

#include "tests/support/temp_folder.h"

#include <string>

namespace kalepo::testing {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Runs the tool at `cli` with `arguments` (shell words) through the shell, its standard output and
// error caught in files of `scratch`. `limits` are shell commands run first (a memory cap). A tool
// that hangs is stopped after a minute and reads as status 124.
CliRun RunCli(const std::string& cli, const std::string& arguments, const TempFolder& scratch,
              const std::string& limits = {});

} // namespace kalepo::testing
