// Saves of one pair running at the same time, in threads: a lock's open is what counts, so
// threads exclude one another as processes do.

#include "directory/directory_error.h"
#include "directory/directory_file.h"
#include "directory/folder_lock.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_folder.h"
#include "tree_builder.h"

#include <atomic>
#include <barrier>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

namespace kalepo {
namespace {

using testing::MakeTree;
using testing::Shape;
using testing::TempFolder;

// Each writer saves a tree of its own size, so that an outline beside another writer's records
// cannot load, or loads as neither tree.
TEST(ConcurrentSaves, NeverLeaveTheOutlineOfOneBesideTheRecordsOfAnother) {
    TempFolder folder;
    const std::string outline = folder.file("d.kxt");
    constexpr int kWriters = 4;
    constexpr int kRounds = 60;
    std::vector<DirectoryTree> trees;
    std::set<std::string> shapes;
    for (int w = 0; w < kWriters; ++w) {
        std::string text;
        for (int i = 0; i <= w * 3; ++i)
            text += "W" + std::to_string(w) + "-" + std::to_string(i) + "\n";
        trees.push_back(MakeTree(text));
        shapes.insert(Shape(trees.back()));
    }
    for (int round = 0; round < kRounds; ++round) {
        std::barrier start(kWriters);
        std::vector<std::thread> writers;
        for (int w = 0; w < kWriters; ++w) {
            writers.emplace_back([&, w] {
                start.arrive_and_wait();
                SaveDirectory(trees[static_cast<std::size_t>(w)], outline);
            });
        }
        for (std::thread& writer : writers)
            writer.join();
        std::string shape;
        try {
            shape = Shape(LoadDirectory(outline));
        } catch (const DirectoryError& error) {
            shape = error.what();
        }
        ASSERT_TRUE(shapes.count(shape)) << "round " << round << ": " << shape;
    }
    // The lock is the folder's own: nothing beside the pair is left in it.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"d.kxd", "d.kxt"}));
}

// A caller holding the lock keeps every other save of the folder waiting until it lets go. The
// holder marks its release before letting go, so a save that ends unmarked did not wait.
TEST(ConcurrentSaves, WaitForTheHolderOfTheDirectoryLock) {
    TempFolder folder;
    const std::string outline = folder.file("d.kxt");
    SaveDirectory(MakeTree("A\n"), outline);
    std::atomic<bool> released = false;
    auto lock = std::make_unique<DirectoryLock>(outline);
    std::thread saver([&] {
        SaveDirectory(MakeTree("B\n"), folder.file("autre.kxt"));
        EXPECT_TRUE(released.load());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The holder's own save goes through while it holds the lock.
    SaveDirectory(MakeTree("A\nC\n"), outline, *lock);
    released = true;
    lock.reset();
    saver.join();
    EXPECT_EQ(Shape(LoadDirectory(outline)), "A C");
    EXPECT_EQ(Shape(LoadDirectory(folder.file("autre.kxt"))), "B");
}

// A holder that never lets go (a tool stopped in its terminal) stops a save after a few seconds,
// and the save has written nothing: the holder may still be about to save, and the user learns
// which folder is held.
TEST(ConcurrentSaves, AHolderThatNeverLetsGoStopsTheSaveWithNothingWritten) {
    TempFolder folder;
    const std::string outline = folder.file("d.kxt");
    SaveDirectory(MakeTree("A\n"), outline);
    const auto before = testing::FolderContents(folder.path().string());
    const DirectoryLock stuck(folder.file("autre.kxt"));
    try {
        SaveDirectory(MakeTree("A\nB\n"), outline);
        ADD_FAILURE() << "the save went on without the lock";
    } catch (const DirectoryError& error) {
        EXPECT_EQ(std::string(error.what()),
                  FolderBusyText(folder.path().string(), LockPurpose::Saving));
    }
    EXPECT_EQ(testing::FolderContents(folder.path().string()), before);
}

// Readers share the folder: a reader holding its lock keeps no other reader waiting, but keeps a
// save waiting until it lets go.
TEST(ConcurrentSaves, ReadersShareTheFolderAndKeepSavesWaiting) {
    TempFolder folder;
    const std::string outline = folder.file("d.kxt");
    SaveDirectory(MakeTree("A\n"), outline);
    auto reading = std::make_unique<DirectoryLock>(outline, fileio::LockKind::Shared);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Shape(LoadDirectory(outline)), "A");
    EXPECT_LT(std::chrono::steady_clock::now() - start, kFolderLockWait / 2);
    std::atomic<bool> released = false;
    std::thread saver([&] {
        SaveDirectory(MakeTree("B\n"), outline);
        EXPECT_TRUE(released.load());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    released = true;
    reading.reset();
    saver.join();
    EXPECT_EQ(Shape(LoadDirectory(outline)), "B");
}

// A reader gives up too when a save's lock is held for ever, and says so.
TEST(ConcurrentSaves, AReaderGivesUpOnAHolderThatNeverLetsGo) {
    TempFolder folder;
    const std::string outline = folder.file("d.kxt");
    SaveDirectory(MakeTree("A\n"), outline);
    const DirectoryLock stuck(outline);
    std::string error;
    std::thread reader([&] {
        try {
            LoadDirectory(outline);
        } catch (const DirectoryError& e) {
            error = e.what();
        }
    });
    reader.join();
    EXPECT_EQ(error, FolderBusyText(folder.path().string(), LockPurpose::Reading));
}

} // namespace
} // namespace kalepo
