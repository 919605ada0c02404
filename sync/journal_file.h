#pragma once
// The two file operations the sync state's journal needs beyond directory/file_io.h: opening a
// file to add lines at its end, and flushing only its data (its size and contents), which is all
// an appended line needs to survive a power cut and costs less than a full flush.

#include "directory/file_io.h"

#include <string>

namespace kalepo::sync {

// Opens an existing regular file for writing at its end; the system's error number on failure.
fileio::Result OpenForAppending(const std::string& path, fileio::File& file);

fileio::Result FlushData(fileio::File& file);

} // namespace kalepo::sync
