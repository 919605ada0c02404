// A second copy of the program is refused while the real program runs, and the first copy goes
// on untouched; once the first has ended, however it ended, a new copy may start.

#include "app/program_entry.h"
#include "platform/scripted_user_dialogs.h"
#include "platform/single_instance.h"
#include "tests/platform/without_runtime_folder.h"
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
using testing_support::WithoutRuntimeFolder;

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
    // runtimeFolder empty: the session's environment as it is.
    explicit RunningProgram(const std::string& runtimeFolder) {
        pid_ = ::fork();
        if (pid_ == 0) {
            if (!runtimeFolder.empty())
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

// Without a runtime folder, the program keeps its lock in a folder of the user's own, made for
// the user alone, where a second copy finds it.
TEST_F(OneCopy, WithoutARuntimeFolderTheLockIsInAFolderOfTheUsersOwn) {
    WithoutRuntimeFolder session(QString::fromStdString(folder.path().string()));
    const std::string privateFolder = session.privateFolder().toStdString();
    RunningProgram first("");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return LockedByAnyone(privateFolder + "/kalepo.lock"); }, 20000))
        << "the program never took its lock in " << privateFolder;
    struct stat st {};
    ASSERT_EQ(::lstat(privateFolder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    ScopedScriptedDialogs boxes;
    boxes->expectNotice(MessageKind::Information, "Kalepo est déjà en fonction !");
    SingleInstance second;
    EXPECT_TRUE(AnotherInstanceRuns(second));
    EXPECT_TRUE(first.running());
}

// A folder under that name that another user could reach is not used: the program says so and
// starts, whatever holds the shared name in the temporary folder.
TEST_F(OneCopy, AFolderNotTheUsersAloneIsToldAndTheProgramStartsAllTheSame) {
    WithoutRuntimeFolder session(QString::fromStdString(folder.path().string()));
    const std::string privateFolder = session.privateFolder().toStdString();
    ASSERT_EQ(::mkdir(privateFolder.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(privateFolder.c_str(), 0777), 0);
    SingleInstance shared(QStringLiteral("kalepo"), QString::fromStdString(folder.path().string()));
    ASSERT_TRUE(shared.tryAcquire());

    ScopedScriptedDialogs boxes;
    boxes->expectNotice(MessageKind::Warning,
                        QStringLiteral("Le dossier %1 ne peut pas servir à Kalepo : il est ouvert "
                                       "à d'autres utilisateurs (droits 0777).\nKalepo fonctionne "
                                       "sans empêcher une seconde copie de démarrer.")
                            .arg(QString::fromStdString(privateFolder)));
    SingleInstance ours;
    EXPECT_FALSE(AnotherInstanceRuns(ours, "/data/amis.kxt"));
}

} // namespace
} // namespace kalepo
