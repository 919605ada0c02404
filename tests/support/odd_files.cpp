/*
 * Gives tests three things: named pipes made on demand, a snapshot of a folder's direct entries as
 * strings that compare equal when nothing changed, and a way to run work under a watchdog thread.
 * If the work blocks while opening one of the given pipes, the watchdog opens that pipe from the
 * other end to let it go on. The result tells whether the watchdog had to do so.
 */
#include "odd_files.h"

#include "temp_folder.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kalepo::testing {

void MakeFifo(const std::string& path) {
    if (::mkfifo(path.c_str(), 0666) != 0)
        throw std::runtime_error("mkfifo failed: " + path);
}

std::map<std::string, std::string> FolderContents(const std::string& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // symlink_status records a link as a link, without following it, so a link to a pipe is
        // never read.
        const auto status = entry.symlink_status();
        if (std::filesystem::is_symlink(status))
            contents[name] = "link:" + std::filesystem::read_symlink(entry.path()).string();
        else if (std::filesystem::is_fifo(status))
            contents[name] = "fifo";
        else if (std::filesystem::is_directory(status))
            contents[name] = "folder";
        else
            contents[name] = "file:" + ReadFileBytes(entry.path().string());
    }
    return contents;
}

bool EndsWithoutWaitingOn(const std::vector<std::string>& fifos,
                          const std::function<void()>& work) {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::atomic<bool> waited = false;
    // Wakes every 5 seconds until done; each time it wakes with the work still running, the work
    // counts as having waited.
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        while (!done) {
            if (ended.wait_for(lock, std::chrono::seconds(5), [&] { return done; }))
                break;
            // Still waiting: play the other end of every pipe, once, and close it again.
            waited = true;
            for (const std::string& fifo : fifos) {
                // On Linux, O_RDWR opens a pipe without waiting for a partner, so a blocked open
                // at either end finds one; the pipe stays open for 100 ms so that the other side
                // sees it.
                const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
                if (fd >= 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    ::close(fd);
                }
            }
        }
    });
    try {
        work();
    } catch (...) {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        ended.notify_one();
        watchdog.join();
        throw;
    }
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_one();
    watchdog.join();
    // True only if the watchdog never had to step in.
    return !waited;
}

} // namespace kalepo::testing
