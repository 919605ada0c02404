#pragma once
// Realistic directories for benchmarks: nested up to six levels, fields partly filled, accented
// titles, always the same for the same size.

#include "directory/directory_tree.h"

namespace kalepo::bench {

DirectoryTree SampleDirectory(std::size_t entries);

} // namespace kalepo::bench
