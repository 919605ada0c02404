#pragma once
// Realistic directories for benchmarks: nested up to six levels, fields partly filled, accented
// titles, always the same for the same size.

#include "directory/directory_tree.h"

#include <filesystem>
#include <string>

namespace kalepo::bench {

DirectoryTree SampleDirectory(std::size_t entries);

// A new folder of this run's own in the temporary folder, named after the benchmark.
std::filesystem::path RunFolder(const std::string& benchmark);

} // namespace kalepo::bench
