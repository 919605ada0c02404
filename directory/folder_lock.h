#pragma once
// The rules for the lock on a pair's folder, the same for the window and the tool: a save holds
// it alone, readers hold it together, and nobody waits for it longer than a few seconds.

#include "directory/file_io.h"

#include <chrono>
#include <string>
#include <string_view>

namespace kalepo {

// How long a reader or a writer waits for the folder's lock before giving up. Saves hold it for
// their renames only (or, for an import, from its load to its save), so a longer wait means the
// holder is stopped or hung.
inline constexpr std::chrono::milliseconds kFolderLockWait{5000};

enum class LockPurpose { Reading, Saving };

// The folder whose lock guards the pair: the one its outline file is renamed into by a save.
std::string PairFolder(const std::string& outlinePath);

// Takes the folder's lock into `lock`: shared for reading, exclusive for saving. When another
// program holds it longer than kFolderLockWait, throws DirectoryError with FolderBusyText and
// nothing has been done. Where the folder cannot be locked at all (a file system without locks,
// a folder that cannot be opened), `lock` stays closed and the caller goes on without it.
void TakeFolderLock(const std::string& folder, LockPurpose purpose, fileio::File& lock);

std::string FolderBusyText(std::string_view folder, LockPurpose purpose);

} // namespace kalepo
