#pragma once
// Where kalepo-cli sync finds the account's password: a file named on the command line (its first
// line), else the desktop's secret store, else the terminal, typed without echo. The password is
// held in memory only: never written, logged or put on a command line.

#include <optional>
#include <string>

namespace kalepo::cli {

// The first line of the file, without its line end. Throws std::runtime_error (French) when the
// file cannot be read.
std::string PasswordFromFile(const std::string& path);

// Asks on the controlling terminal with echo off; nothing when there is no terminal.
std::optional<std::string> PasswordFromTerminal(const std::string& prompt);

} // namespace kalepo::cli
