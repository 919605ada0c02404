/*
 * Makes card texts into batches on the caller's thread and writes each card as its own file on a
 * worker thread. add appends to filling_, and a full batch, or finish, hands it to the waiting_
 * queue, which holds at most kBatchesWaiting batches. mutex_ guards the queue, closing_ and
 * failure_, and changed_ wakes both sides whenever one of them changes. On the first write error
 * the worker stores it in failure_ and empties the queue, and the caller's next handOver or finish
 * rethrows it.
 */
#include "card_folder_writer.h"

#include "directory/directory_error.h"
#include "vcard_files.h"

#include <cerrno>

namespace kalepo::vcard {

namespace {

// Enough cards a batch that handing one over costs nothing beside writing it, and few enough
// batches waiting that the cards made ahead take a megabyte or so.
constexpr std::size_t kCardsPerBatch = 256;
constexpr std::size_t kBatchesWaiting = 4;

} // namespace

CardFolderWriter::CardFolderWriter(const fileio::File& folder, std::string folderPath)
    : folder_(folder), folderPath_(std::move(folderPath)) {
    // Started last in the constructor body, and thread_ is the last member declared, so every
    // field the worker reads already exists.
    thread_ = std::thread([this] { writeBatches(); });
}

CardFolderWriter::~CardFolderWriter() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
        // Emptied so the worker returns after its current batch instead of writing the rest.
        waiting_.clear();
    }
    changed_.notify_all();
    // False when finish has already joined.
    if (thread_.joinable())
        thread_.join();
}

void CardFolderWriter::add(std::string_view uid, std::string_view card) {
    filling_.bytes.append(uid);
    filling_.bytes += ".vcf";
    // For uid "a" and card "X", bytes becomes "a.vcfX" and ends gets (5, 6).
    const std::size_t nameEnd = filling_.bytes.size();
    filling_.bytes.append(card);
    filling_.ends.emplace_back(nameEnd, filling_.bytes.size());
    if (filling_.ends.size() == kCardsPerBatch)
        handOver();
}

void CardFolderWriter::finish() {
    if (!filling_.ends.empty())
        handOver();
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
    throwIfFailed();
}

void CardFolderWriter::handOver() {
    {
        std::unique_lock lock(mutex_);
        // Waits for room, but stops waiting on failure, since the worker has stopped draining the
        // queue.
        changed_.wait(lock, [this] { return waiting_.size() < kBatchesWaiting || failure_; });
        if (!failure_)
            waiting_.push_back(std::move(filling_));
    }
    changed_.notify_all();
    // Resets the moved-from batch so that add starts from an empty one.
    filling_ = Batch{};
    throwIfFailed();
}

void CardFolderWriter::throwIfFailed() {
    std::exception_ptr failure;
    {
        const std::lock_guard lock(mutex_);
        failure = failure_;
    }
    if (failure)
        std::rethrow_exception(failure);
}

void CardFolderWriter::writeBatches() {
    for (;;) {
        Batch batch;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !waiting_.empty() || closing_; });
            // Returns only when closing and empty, so every batch handed over before finish is
            // written.
            if (waiting_.empty())
                return;
            batch = std::move(waiting_.front());
            waiting_.pop_front();
        }
        // Wakes a handOver that is blocked on a full queue.
        changed_.notify_all();
        try {
            writeBatch(batch);
        } catch (...) {
            {
                const std::lock_guard lock(mutex_);
                failure_ = std::current_exception();
                // Dropping the queued batches means no card is written after the failed one.
                waiting_.clear();
            }
            changed_.notify_all();
            return;
        }
    }
}

void CardFolderWriter::writeBatch(const Batch& batch) {
    std::size_t start = 0;
    std::string name;
    for (const auto& [nameEnd, cardEnd] : batch.ends) {
        // Each name runs from the previous card's end to nameEnd, and its card from nameEnd to
        // cardEnd.
        name.assign(batch.bytes, start, nameEnd - start);
        const char* card = batch.bytes.data() + nameEnd;
        const std::size_t size = cardEnd - nameEnd;
        start = cardEnd;
        fileio::File file;
        if (const fileio::Result r = fileio::CreateNewFileIn(folder_, name, file); !r)
            throw DirectoryError(r.error == ENOSPC ? RecordFileErrorText(r.error)
                                                   : CannotCreateFolderText(folderPath_));
        if (const fileio::Result r = fileio::WriteAll(file, card, size); !r)
            throw DirectoryError(RecordFileErrorText(r.error));
        if (const int error = file.close(); error != 0)
            throw DirectoryError(RecordFileErrorText(error));
    }
}

} // namespace kalepo::vcard
