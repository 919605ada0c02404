#pragma once
// Puts cards into files of one folder on a thread of its own while the caller makes the next
// cards. Most of a one-file-per-card export is the system creating the files; the cards are
// made on the other processor meanwhile instead of before each file.

#include "directory/file_io.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace kalepo::vcard {

class CardFolderWriter {
public:
    // Writes into `folder`, open for the writer's whole life; `folderPath` is the folder as the
    // user named it, for the error texts.
    CardFolderWriter(const fileio::File& folder, std::string folderPath);
    // Stops the thread, dropping the cards not yet written; the files written stay, for the
    // caller to remove with their folder.
    ~CardFolderWriter();
    CardFolderWriter(const CardFolderWriter&) = delete;
    CardFolderWriter& operator=(const CardFolderWriter&) = delete;

    // Hands over one card, to be written as UID.vcf. Throws the DirectoryError of a file that
    // could not be written as soon as it is known; no card is written after it.
    void add(std::string_view uid, std::string_view card);
    // Returns once every card handed over is in its file, closed; throws as add does.
    void finish();

private:
    // Cards go over a few hundred at a time, their names and texts in one buffer.
    struct Batch {
        std::string bytes;
        std::vector<std::pair<std::size_t, std::size_t>> ends; // of each name, of each card
    };

    void handOver();
    void writeBatches();
    void writeBatch(const Batch& batch);
    void throwIfFailed();

    const fileio::File& folder_;
    const std::string folderPath_;
    Batch filling_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> waiting_;
    bool closing_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

} // namespace kalepo::vcard
