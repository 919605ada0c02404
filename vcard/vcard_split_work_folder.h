#pragma once
// The hidden folder an export to a folder of cards is written in, beside its place, until it is
// whole and renamed into place.
//
// A run that is killed outright (SIGKILL, a crash, a power cut) cannot remove it, and it may hold
// a hundred thousand files. So its name tells which place it was for and which process wrote it
// (".contacts.kalepo-split-<pid>-<n>" for "contacts"), and its writer holds a lock on it (flock)
// for as long as it lives: a later run towards the same place removes the folders of writers that
// are gone, and never one that another run is still writing.

#include "directory/file_io.h"

#include <memory>
#include <string>

namespace kalepo::vcard {

class SplitWorkFolder {
public:
    // A new, empty work folder beside `place` (whose links are already followed), with the usual
    // rights of a new folder, open and locked for this writer's life. Nothing when it cannot be
    // made or opened.
    static std::unique_ptr<SplitWorkFolder> create(const std::string& place);
    // Removes the folder and what was written in it, unless it was put in place.
    ~SplitWorkFolder();
    SplitWorkFolder(const SplitWorkFolder&) = delete;
    SplitWorkFolder& operator=(const SplitWorkFolder&) = delete;

    // The open folder, for the files made in it.
    const fileio::File& folder() const { return folder_; }
    const std::string& path() const { return path_; }

    // Renames the folder to `place` in one step (over an empty folder only); from then on it is
    // the place's and stays.
    fileio::Result putInPlace(const std::string& place);

private:
    SplitWorkFolder(std::string path, fileio::File folder)
        : path_(std::move(path)), folder_(std::move(folder)) {}

    std::string path_;
    fileio::File folder_; // holds the lock
    bool placed_ = false;
};

// Removes the work folders that runs towards `place` left behind when they were killed: those of
// this user whose writing process is gone and whose lock nobody holds. Anything else there (a
// live run's folder, another place's, a link, someone else's) is left alone.
void RemoveDeadRunsFolders(const std::string& place);

} // namespace kalepo::vcard
