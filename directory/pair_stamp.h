#pragma once
// What a program knows of the pair it loaded or saved last, so that it can tell later whether
// another program (a kalepo-cli import, a second window, a sync tool) has changed it since.

#include "directory/directory_file.h"
#include "directory/file_io.h"

#include <cstdint>
#include <string>

namespace kalepo {

struct PairStamp {
    fileio::FileFacts outline; // sizes, times to the nanosecond, which file (device, inode)
    fileio::FileFacts records;
    std::uint64_t content = 0; // FilesContentHash of both files, when contentKnown
    bool contentKnown = false; // a load leaves it for later where the facts alone are sure
    std::int64_t takenNs = 0;  // the wall clock just before the facts were read

    bool operator==(const PairStamp&) const = default;
};

// The pair as it is now, its bytes included. The caller holds the folder's lock, so that no
// save of ours changes it meanwhile and the stamp tells the very bytes the caller read or wrote.
PairStamp StampPair(const std::string& outlinePath, const DirectoryLock& held);

// Reads the bytes of a stamp that was taken without them (LoadAndStamp), when the files' facts
// show they are still the ones stamped: then the bytes are too. False when that cannot be told
// (the files changed since; the check will then say so anyway).
bool CompleteStamp(PairStamp& stamp, const std::string& outlinePath);

// The sizes, times and identity of both files now, without their bytes (content stays 0).
PairStamp PairFactsNow(const std::string& outlinePath);

struct PairCheck {
    bool changed = false;
    // The pair as it is now: the stamp to keep from here on when it has not changed (its time may
    // have moved on, so that later checks need not read the bytes again).
    PairStamp now;
};

// Whether the pair on disk is still the stamped one. Sizes, times and identity tell most
// changes; the bytes are compared as well where those could mislead: when they differ (a sync
// tool may put back the same bytes under a new inode; without the stamp's bytes that counts as a
// change) and when the stamp was taken so soon after the files' last change that a second change
// could have left the same times (coarse clocks on some file systems, a clock tick shared by two
// writes).
PairCheck CheckPair(const PairStamp& stamp, const std::string& outlinePath,
                    const DirectoryLock& held);
// The same under a reader's lock of its own.
PairCheck CheckPair(const PairStamp& stamp, const std::string& outlinePath);

// Whether the facts of a file stamped at `takenNs` could stay the same through a change.
bool TimesCanMislead(const fileio::FileFacts& facts, std::int64_t takenNs);
// Whether the facts of both files can tell every later change without the bytes.
bool FactsAloneAreSure(const PairStamp& stamp);

} // namespace kalepo
