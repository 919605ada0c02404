// A directory named on the command line: opened at the first start as "&Charger" opens a chosen
// file; at a second start handed over to the running copy through its private socket; a bad
// file gives the load's own error and the window stays. The program runs as real processes here
// (copied into the test's folder, so that its settings file is the test's own).

#include "app/open_requests.h"
#include "app/program_entry.h"
#include "platform/instance_channel.h"
#include "platform/single_instance.h"
#include "tests/mainwindow/started_window.h"

#include <QDialog>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kalepo {
namespace {

using testing::ReadFileBytes;
using testing::StartedWindow;
using testing::TempFolder;
using testing::WriteFileBytes;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// ---- The request's shape ----

struct RequestCase {
    const char* name;
    QByteArray bytes;
    std::optional<QString> path;
};

void PrintTo(const RequestCase& c, std::ostream* os) {
    *os << c.name;
}

class Request : public ::testing::TestWithParam<RequestCase> {};

TEST_P(Request, CarriesOneFullPathOrNothing) {
    EXPECT_EQ(PathFromRequest(GetParam().bytes), GetParam().path);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Shapes, Request, ::testing::Values(
    RequestCase{"FullPath", "/home/anne/amis.kxt\n", QStringLiteral("/home/anne/amis.kxt")},
    RequestCase{"Utf8Name", "/home/anne/\xC3\xA9t\xC3\xA9.kxt\n", QString::fromUtf8("/home/anne/été.kxt")},
    RequestCase{"NoLineEnd", "/home/anne/amis.kxt", std::nullopt},
    RequestCase{"SomethingAfterTheLineEnd", "/a.kxt\n/b.kxt\n", std::nullopt},
    RequestCase{"RelativePath", "amis.kxt\n", std::nullopt},
    RequestCase{"Empty", "\n", std::nullopt},
    RequestCase{"ZeroByte", QByteArray("/a\0b.kxt\n", 9), std::nullopt},
    RequestCase{"Escape", "/a\x1b[2J.kxt\n", std::nullopt},
    RequestCase{"NotUtf8", "/a\xE9.kxt\n", std::nullopt},
    RequestCase{"TooLong", "/" + QByteArray(kMaxRequestBytes, 'a') + "\n", std::nullopt}
), [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct ArgumentCase {
    const char* name;
    QStringList arguments;
    QString expected;
};

TEST(FileArgument, IsTheFirstArgumentAsAFullPath) {
    const QString here = QDir::currentPath();
    const ArgumentCase cases[] = {
        {"None", {"kalepo"}, ""},
        {"Empty", {"kalepo", ""}, ""},
        {"Relative", {"kalepo", "amis.kxt"}, here + "/amis.kxt"},
        {"Full", {"kalepo", "/data/amis.kxt"}, "/data/amis.kxt"},
        {"FirstOnly", {"kalepo", "/a.kxt", "/b.kxt"}, "/a.kxt"},
    };
    for (const ArgumentCase& c : cases)
        EXPECT_EQ(FileArgument(c.arguments), c.expected) << c.name;
}

// ---- Real processes ----

// The program, copied into a folder of the test's own and started from there with that folder
// as its runtime folder: its settings file, lock and socket are the test's.
class Program {
public:
    explicit Program(const TempFolder& folder) : folder_(folder.path().string()) {
        program_ = folder.file("kalepo");
        if (!std::filesystem::exists(program_))
            std::filesystem::copy_file(KALEPO_PROGRAM, program_);
    }
    ~Program() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    void start(const std::vector<std::string>& arguments) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            std::vector<char*> argv{program_.data()};
            for (const std::string& a : arguments)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program_.c_str(), argv.data());
            ::_exit(127);
        }
    }
    // The exit status once it has ended within the time, or nothing.
    std::optional<int> waitForExit(int ms) {
        std::optional<int> status;
        (void)QTest::qWaitFor(
            [&] {
                int raw = 0;
                if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
                    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
                    pid_ = -1;
                    return true;
                }
                return false;
            },
            ms);
        return status;
    }

private:
    std::string folder_;
    std::string program_;
    pid_t pid_ = -1;
};

class OpenFile : public ::testing::Test {
protected:
    void SetUp() override { ::chmod(folder.path().c_str(), 0700); }
    // A directory written by hand with LF line ends: a save by the program writes CR LF, which
    // tells, from outside, that the program had it on screen.
    std::string handWritten(const std::string& name, const std::string& outline) {
        const std::string path = folder.file(name);
        SaveDirectory(ParseOutline(outline), path);
        std::string text = ReadFileBytes(path);
        std::erase(text, '\r');
        WriteFileBytes(path, text);
        return path;
    }
    bool savedByTheProgram(const std::string& path) {
        return ReadFileBytes(path).find("\r\n") != std::string::npos;
    }
    QString runtimeFolder() const { return Q(folder.path().string()); }

    TempFolder folder;
};

// The first copy opens the file it is started with; sent another one, it saves the first (the
// automatic save of "&Charger") and opens the second.
TEST_F(OpenFile, TheFirstStartOpensTheNamedFile) {
    const std::string amis = handWritten("amis.kxt", "A\nB");
    const std::string travail = handWritten("travail.kxt", "T");
    Program first(folder);
    first.start({amis});
    ASSERT_TRUE(SendToRunningCopy(Q(travail), "kalepo", runtimeFolder(), 20000))
        << "the running copy never took the request";
    ASSERT_TRUE(QTest::qWaitFor([&] { return savedByTheProgram(amis); }, 20000))
        << "the named directory was not on screen";
    EXPECT_EQ(ReadFileBytes(amis), "A\r\nB\r\n");
    // And travail is on screen now: asked for amis again, it saves travail first.
    ASSERT_TRUE(SendToRunningCopy(Q(amis), "kalepo", runtimeFolder(), 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return savedByTheProgram(travail); }, 20000));
}

// This process plays the running copy: the real program, started second with a file, hands it
// over and ends at once, without a box; the running window loads it and comes to the front.
TEST_F(OpenFile, ASecondStartHandsTheFileToTheRunningCopy) {
    const std::string amis = handWritten("amis.kxt", "A\nB");
    const std::string travail = handWritten("travail.kxt", "T\n\tT1");
    SingleInstance lock(QStringLiteral("kalepo"), runtimeFolder());
    ASSERT_TRUE(lock.tryAcquire());
    StartedWindow app(folder);
    app.writeIni("[Last File]\r\n1=" + amis + "\r\n");
    TForm1& window = app.start();
    auto* requests = new OpenRequests(window);
    InstanceChannel channel(QStringLiteral("kalepo"), runtimeFolder());
    QObject::connect(&channel, &InstanceChannel::openRequested, requests, &OpenRequests::request);
    ASSERT_TRUE(channel.listen());
    // Only the user may reach the socket.
    struct stat st {};
    ASSERT_EQ(::stat(channel.socketPath().toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);

    Program second(folder);
    second.start({travail});
    EXPECT_EQ(second.waitForExit(20000), 0) << "the second copy did not hand the file over";
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.CurrentFile == Q(travail); }, 5000));
    EXPECT_EQ(window.windowTitle(), "Kalepo  - travail.kxt");
    EXPECT_EQ(app.shape(), "T .T1");
    EXPECT_EQ(window.statusPanelText(1), "2 items");
    EXPECT_EQ(ReadFileBytes(amis), "A\r\nB\r\n"); // saved before the other was loaded
}

// A file that cannot be loaded: the load's own error, the directory on screen stays.
TEST_F(OpenFile, ABadFileGivesTheLoadsErrorAndTheWindowStays) {
    const std::string amis = handWritten("amis.kxt", "A\nB");
    WriteFileBytes(folder.file("seul.kxt"), "X\n"); // no record file beside it
    StartedWindow app(folder);
    app.writeIni("[Last File]\r\n1=" + amis + "\r\n");
    TForm1& window = app.start();
    OpenRequests requests(window);
    const std::pair<std::string, QString> bad[] = {
        {folder.file("absent.kxt"),
         Q("Impossible d'ouvrir le fichier " + folder.file("absent.kxt") + ".")},
        {folder.file("seul.kxt"), QStringLiteral("Fichier introuvable.")},
    };
    for (const auto& [path, error] : bad) {
        app.boxes().expectError(error);
        requests.request(Q(path));
        app.boxes().verifyAllAnswered();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.CurrentFile, Q(amis));
        EXPECT_EQ(window.windowTitle(), "Kalepo  - amis.kxt");
        EXPECT_EQ(app.shape(), "A B");
    }
}

// A request that comes while a box is open waits until it is closed: no load runs inside another
// command. A minimised window comes back to be seen.
TEST_F(OpenFile, ARequestWaitsForAnOpenBoxThenShowsTheWindow) {
    const std::string amis = handWritten("amis.kxt", "A\nB");
    const std::string travail = handWritten("travail.kxt", "T");
    StartedWindow app(folder);
    app.writeIni("[Last File]\r\n1=" + amis + "\r\n");
    TForm1& window = app.start();
    OpenRequests requests(window);
    QDialog box(&window);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    window.showMinimized();
    requests.request(Q(travail));
    QTest::qWait(600);
    EXPECT_EQ(window.CurrentFile, Q(amis));
    box.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.CurrentFile == Q(travail); }, 5000));
    EXPECT_FALSE(window.isMinimized());
    EXPECT_EQ(app.shape(), "T");
}

// A request that is not one is dropped: nothing is opened, the line is closed.
TEST_F(OpenFile, TheRunningCopyDropsAMalformedRequest) {
    InstanceChannel channel(QStringLiteral("kalepo"), runtimeFolder());
    ASSERT_TRUE(channel.listen());
    QStringList opened;
    QObject::connect(&channel, &InstanceChannel::openRequested,
                     [&](const QString& path) { opened << path; });
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = channel.socketPath().toLocal8Bit();
    ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::send(fd, "amis.kxt\n", 9, MSG_NOSIGNAL), 9);
    // The running copy closes the line without a word: the end of the stream, nothing before it.
    QByteArray answer;
    bool closed = false;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            char buffer[16];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0)
                answer.append(buffer, n);
            closed = n == 0;
            return closed || (n < 0 && errno != EAGAIN);
        },
        5000));
    ::close(fd);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(answer, QByteArray());
}

} // namespace
} // namespace kalepo
