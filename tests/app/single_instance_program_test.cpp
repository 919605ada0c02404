// A second copy of the program is refused while the real program runs, and the first copy goes
// on untouched; once the first has ended, however it ended, a new copy may start.

#include "app/program_entry.h"
#include "platform/scripted_user_dialogs.h"
#include "platform/single_instance.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QTest>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kalepo {
namespace {

using testing::TempFolder;

// Whether a process holds a lock on the file, as the system's lock table tells, without taking
// the lock and so without ever refusing the program its own start.
bool LockedByAnyone(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    std::ifstream locks("/proc/locks");
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    for (std::string line; std::getline(locks, line);) {
        if (line.find("FLOCK") != std::string::npos && line.find(inode) != std::string::npos)
            return true;
    }
    return false;
}

class RunningProgram {
public:
    explicit RunningProgram(const std::string& runtimeFolder) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("XDG_RUNTIME_DIR", runtimeFolder.c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::execl(KALEPO_PROGRAM, KALEPO_PROGRAM, static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~RunningProgram() { kill(SIGKILL); }
    bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    void kill(int signal) {
        if (pid_ > 0) {
            ::kill(pid_, signal);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
};

class OneCopy : public ::testing::Test {
protected:
    void SetUp() override {
        // A runtime folder of this test's own, private as the system makes it.
        ::chmod(folder.path().c_str(), 0700);
        lockFile = folder.file("kalepo.lock");
    }
    TempFolder folder;
    std::string lockFile;
};

TEST_F(OneCopy, ASecondCopyIsRefusedAndTheFirstGoesOn) {
    RunningProgram first(folder.path().string());
    ASSERT_TRUE(QTest::qWaitFor([&] { return LockedByAnyone(lockFile); }, 20000))
        << "the program never took its lock";

    ScopedScriptedDialogs boxes;
    boxes->expectNotice(MessageKind::Information, "Kalepo est déjà en fonction !");
    SingleInstance second(QStringLiteral("kalepo"), QString::fromStdString(folder.path().string()));
    EXPECT_TRUE(AnotherInstanceRuns(second));
    EXPECT_TRUE(first.running());
}

TEST_F(OneCopy, TheLockGoesWithTheProcessHoweverItEnds) {
    RunningProgram first(folder.path().string());
    ASSERT_TRUE(QTest::qWaitFor([&] { return LockedByAnyone(lockFile); }, 20000));
    first.kill(SIGKILL);

    ScopedScriptedDialogs boxes; // no box expected
    SingleInstance next(QStringLiteral("kalepo"), QString::fromStdString(folder.path().string()));
    EXPECT_FALSE(AnotherInstanceRuns(next));
}

} // namespace
} // namespace kalepo
