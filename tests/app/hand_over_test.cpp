// The hand-over from a second copy to the running one, where it is hard: names with any bytes
// in them, a running copy too busy to answer in time, and a socket flooded with connections
// that say nothing. This process plays the running copy; the second copy is the real program.

#include "app/open_requests.h"
#include "platform/instance_channel.h"
#include "platform/path_text.h"
#include "platform/single_instance.h"
#include "tests/app/program_process.h"
#include "tests/mainwindow/started_window.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <limits>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kalepo {
namespace {

using testing::ProgramProcess;
using testing::StartedWindow;
using testing::TempFolder;

// A path as the file system's bytes.
QByteArray B(const std::string& s) {
    return QByteArray::fromStdString(s);
}

class HandOver : public ::testing::Test {
protected:
    void SetUp() override {
        ::chmod(folder.path().c_str(), 0700);
        // Held here, so that the program started with a file is the second copy.
        ASSERT_TRUE(lock.tryAcquire());
    }
    QString runtimeFolder() const { return QString::fromStdString(folder.path().string()); }
    // A channel listening as the running copy's, that notes each path it is handed.
    void listen(InstanceChannel& channel) {
        QObject::connect(&channel, &InstanceChannel::openRequested,
                         [this](const QByteArray& path) { opened << path; });
        ASSERT_TRUE(channel.listen());
    }
    // A second copy started with `path` hands it to the running `window`, which loads it.
    void handOverTo(TForm1& window, const std::string& path) {
        auto* requests = new OpenRequests(window);
        InstanceChannel channel(QStringLiteral("kalepo"), runtimeFolder());
        QObject::connect(&channel, &InstanceChannel::openRequested, requests,
                         &OpenRequests::request);
        listen(channel);
        ProgramProcess second(folder);
        second.start({path});
        EXPECT_EQ(second.waitForExit(20000), 0);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window.CurrentFile == PathText(path); }, 5000));
    }
    std::string directory(const std::string& name, const std::string& outline) {
        const std::string path = folder.file(name);
        SaveDirectory(ParseOutline(outline), path);
        return path;
    }

    TempFolder folder;
    SingleInstance lock{QStringLiteral("kalepo"), runtimeFolder()};
    QByteArrayList opened;
};

// ---- Names with any bytes in them ----

struct OddName {
    const char* name;
    std::string fileName;
};

void PrintTo(const OddName& c, std::ostream* os) {
    *os << c.name;
}

const OddName kTab{"Tab", "amis\tpro.kxt"};
const OddName kLineEnd{"LineEnd", "amis\npro.kxt"};
const OddName kEscape{"Escape", "amis\x1b[2Jpro.kxt"};
const OddName kLatin1{"Latin1", "caf\xE9.kxt"};

class OddNames : public HandOver, public ::testing::WithParamInterface<OddName> {};

// The second copy hands the name over as the bytes it is, and ends quietly.
TEST_P(OddNames, AreHandedOverAsTheirBytes) {
    const std::string path = directory(GetParam().fileName, "T");
    InstanceChannel channel(QStringLiteral("kalepo"), runtimeFolder());
    listen(channel);
    ProgramProcess second(folder);
    second.start({path});
    EXPECT_EQ(second.waitForExit(20000), 0) << "the second copy did not hand the file over";
    EXPECT_EQ(opened, QByteArrayList{B(path)});
}

INSTANTIATE_TEST_SUITE_P(Names, OddNames, ::testing::Values(kTab, kLineEnd, kEscape, kLatin1),
                         [](const auto& info) { return std::string(info.param.name); });

class OddNamesLoaded : public HandOver, public ::testing::WithParamInterface<OddName> {};

// The running window loads the directory the name stands for.
TEST_P(OddNamesLoaded, InTheRunningWindow) {
    const std::string path = directory(GetParam().fileName, "T\n\tT1");
    StartedWindow app(folder);
    ASSERT_NO_FATAL_FAILURE(handOverTo(app.start(), path));
    EXPECT_EQ(app.shape(), "T .T1");
}

INSTANTIATE_TEST_SUITE_P(Names, OddNamesLoaded,
                         ::testing::Values(kTab, kLineEnd, kEscape, kLatin1),
                         [](const auto& info) { return std::string(info.param.name); });

// A name not in UTF-8 is the file it names, not another whose name shows the same, and the
// window's saves go back to those very bytes.
TEST_F(HandOver, ANameNotInUtf8IsThatFileAndNoOther) {
    const std::string latin1 = directory(kLatin1.fileName, "L");
    const std::string lookalike =
        directory(QFile::encodeName(QFile::decodeName(B(latin1))).toStdString(), "X");
    StartedWindow app(folder);
    ASSERT_NO_FATAL_FAILURE(handOverTo(app.start(), latin1));
    EXPECT_EQ(app.shape(), "L");
    app.action("Sauver1")->trigger();
    EXPECT_EQ(testing::ReadFileBytes(latin1), "L\r\n");
    EXPECT_EQ(testing::ReadFileBytes(lookalike), "X\r\n");
}

// ---- A running copy too busy to answer ----

// The running copy's event loop is held up for longer than the second copy waits: the second
// copy gives up, and the request it withdrew is never acted on, though it still lies in the
// socket when the running copy comes back. Only the next request opens.
TEST_F(HandOver, ARequestNotTakenWithinTheWaitIsNeverOpened) {
    const std::string late = directory("tard.kxt", "T");
    const std::string next = directory("suivant.kxt", "S");
    InstanceChannel channel(QStringLiteral("kalepo"), runtimeFolder());
    listen(channel);

    // The event loop runs no event while this second copy waits: the running copy is busy.
    bool lateTaken = true;
    std::thread busy(
        [&] { lateTaken = SendToRunningCopy(B(late), "kalepo", runtimeFolder(), 300); });
    busy.join();
    EXPECT_FALSE(lateTaken);

    std::atomic<bool> done = false;
    bool nextTaken = false;
    std::thread ready([&] {
        nextTaken = SendToRunningCopy(B(next), "kalepo", runtimeFolder(), 20000);
        done = true;
    });
    const bool ended = QTest::qWaitFor([&] { return done.load(); }, 30000);
    ready.join();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(nextTaken);
    EXPECT_EQ(opened, QByteArrayList{B(next)});
}

// ---- Connections that say nothing ----

// A process of the same user that opens connections to the socket, sends nothing on any and
// keeps them until it is killed.
class IdleConnections {
public:
    IdleConnections(const QByteArray& socketPath, int count) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            int made = connectIdle(socketPath, count);
            (void)!::write(ready[1], &made, sizeof made);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        ready_ = ready[0];
    }
    ~IdleConnections() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (ready_ >= 0)
            ::close(ready_);
    }

    // How many it made, once it has made them all (the event loop runs meanwhile).
    std::optional<int> made(int ms) {
        std::optional<int> count;
        (void)QTest::qWaitFor(
            [&] {
                pollfd wait{ready_, POLLIN, 0};
                int n = 0;
                if (::poll(&wait, 1, 0) == 1 && ::read(ready_, &n, sizeof n) == sizeof n)
                    count = n;
                return count.has_value();
            },
            ms);
        return count;
    }

private:
    // Only system calls here: this runs in a copy of a process that has threads.
    static int connectIdle(const QByteArray& socketPath, int count) {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.constData(),
                    std::min<std::size_t>(socketPath.size(), sizeof address.sun_path - 1));
        int made = 0;
        for (; made < count; ++made) {
            // Blocking: each waits for room in the queue, as a patient client would.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                break;
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                ::close(fd);
                break;
            }
        }
        return made;
    }

    pid_t pid_ = -1;
    int ready_ = -1;
};

// The files this process has open; as good as countless when it cannot open one more.
int OpenDescriptors() {
    std::error_code error;
    std::filesystem::directory_iterator entries("/proc/self/fd", error);
    if (error)
        return std::numeric_limits<int>::max();
    return static_cast<int>(std::distance(entries, std::filesystem::directory_iterator()));
}

// The limit on open files a desktop session gives its programs, for as long as it lives.
class DesktopFileLimit {
public:
    DesktopFileLimit() {
        ::getrlimit(RLIMIT_NOFILE, &former_);
        rlimit lower = former_;
        lower.rlim_cur = std::min<rlim_t>(former_.rlim_cur, 1024);
        ::setrlimit(RLIMIT_NOFILE, &lower);
    }
    ~DesktopFileLimit() { ::setrlimit(RLIMIT_NOFILE, &former_); }

private:
    rlimit former_{};
};

// Ten thousand connections that say nothing: the running copy keeps only a few of them, for a
// short while, and a real second copy still hands its file over.
TEST_F(HandOver, IdleConnectionsNeitherPileUpNorKeepAHandOverOut) {
    const std::string amis = directory("amis.kxt", "A");
    InstanceChannel channel(QStringLiteral("kalepo"), runtimeFolder());
    listen(channel);
    DesktopFileLimit limit;
    rlimit available{};
    ::getrlimit(RLIMIT_NOFILE, &available);
    const int count = static_cast<int>(std::min<rlim_t>(10000, available.rlim_max - 64));
    QTest::qWait(0);
    const int before = OpenDescriptors();

    IdleConnections idle(QFile::encodeName(channel.socketPath()), count);
    ASSERT_EQ(idle.made(60000), count) << "the running copy stopped taking connections";
    // The pipe from the idle process, and those that may wait.
    EXPECT_LE(OpenDescriptors(), before + 1 + kMaxWaitingConnections);

    ProgramProcess second(folder);
    second.start({amis});
    EXPECT_EQ(second.waitForExit(20000), 0) << "the second copy could not hand the file over";
    EXPECT_EQ(opened, QByteArrayList{B(amis)});
}

} // namespace
} // namespace kalepo
