// A directory named on the command line: opened at the first start as "&Charger" opens a chosen
// file; at a second start handed over to the running copy through its private socket; a bad
// file gives the load's own error and the window stays. The program runs as real processes here
// (copied into the test's folder, so that its settings file is the test's own).

#include "app/open_requests.h"
#include "app/program_entry.h"
#include "platform/instance_channel.h"
#include "platform/single_instance.h"
#include "tests/app/program_process.h"
#include "tests/mainwindow/started_window.h"

#include <QDialog>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kalepo {
namespace {

using testing::ReadFileBytes;
using testing::StartedWindow;
using Program = testing::ProgramProcess;
using testing::TempFolder;
using testing::WriteFileBytes;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// A path as the file system's bytes.
QByteArray B(const std::string& s) {
    return QByteArray::fromStdString(s);
}

// ---- The request's shape ----

struct RequestCase {
    const char* name;
    QByteArray bytes;
    std::optional<QByteArray> path;
};

void PrintTo(const RequestCase& c, std::ostream* os) {
    *os << c.name;
}

// A request whose head gives `length` as the path's length, followed by `rest`.
QByteArray Framed(quint32 length, const QByteArray& rest) {
    QByteArray head(4, '\0');
    for (int i = 0; i < 4; ++i)
        head[i] = static_cast<char>((length >> (8 * (3 - i))) & 0xff);
    return head + rest;
}

QByteArray Framed(const QByteArray& path) {
    return Framed(static_cast<quint32>(path.size()), path);
}

class Request : public ::testing::TestWithParam<RequestCase> {};

TEST_P(Request, CarriesOneFullPathOrNothing) {
    EXPECT_EQ(PathFromRequest(GetParam().bytes), GetParam().path);
}

TEST(Request, IsThePathsLengthThenItsBytes) {
    const QByteArray path("/home/anne/caf\xE9\t\n.kxt");
    EXPECT_EQ(RequestFor(path), Framed(path));
    EXPECT_EQ(RequestFor(path).left(4), QByteArray("\0\0\0\x15", 4));
    EXPECT_EQ(PathFromRequest(RequestFor(path)), path);
}

const QByteArray kLongest = "/" + QByteArray(kMaxPathBytes - 1, 'a');

// clang-format off
INSTANTIATE_TEST_SUITE_P(Shapes, Request, ::testing::Values(
    RequestCase{"FullPath", Framed("/home/anne/amis.kxt"), QByteArray("/home/anne/amis.kxt")},
    RequestCase{"Utf8Name", Framed("/home/anne/\xC3\xA9t\xC3\xA9.kxt"), QByteArray("/home/anne/\xC3\xA9t\xC3\xA9.kxt")},
    // Any byte a file name may hold goes through as it is.
    RequestCase{"Tab", Framed("/a\tb.kxt"), QByteArray("/a\tb.kxt")},
    RequestCase{"LineEnd", Framed("/a\nb.kxt"), QByteArray("/a\nb.kxt")},
    RequestCase{"Escape", Framed("/a\x1b[2J.kxt"), QByteArray("/a\x1b[2J.kxt")},
    RequestCase{"NotUtf8", Framed("/caf\xE9.kxt"), QByteArray("/caf\xE9.kxt")},
    RequestCase{"Longest", Framed(kLongest), kLongest},
    RequestCase{"NoHead", QByteArray("\0\0", 2), std::nullopt},
    RequestCase{"CutShort", Framed(20, "/home/anne/amis"), std::nullopt},
    RequestCase{"SomethingAfterThePath", Framed("/a.kxt") + "/b.kxt", std::nullopt},
    RequestCase{"RelativePath", Framed("amis.kxt"), std::nullopt},
    RequestCase{"Empty", Framed(""), std::nullopt},
    RequestCase{"ZeroByte", Framed(QByteArray("/a\0b.kxt", 8)), std::nullopt},
    RequestCase{"TooLong", Framed(kLongest + "a"), std::nullopt},
    RequestCase{"HeadBeyondAnyPath", Framed(0xffffffffu, "/a.kxt"), std::nullopt}
), [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct ArgumentCase {
    const char* name;
    QByteArrayList arguments;
    QByteArray expected;
};

TEST(FileArgument, IsTheFirstArgumentAsAFullPathInItsOwnBytes) {
    const QByteArray here = QFile::encodeName(QDir::currentPath());
    const ArgumentCase cases[] = {
        {"None", {"kalepo"}, ""},
        {"Empty", {"kalepo", ""}, ""},
        {"Relative", {"kalepo", "amis.kxt"}, here + "/amis.kxt"},
        {"Full", {"kalepo", "/data/amis.kxt"}, "/data/amis.kxt"},
        {"FirstOnly", {"kalepo", "/a.kxt", "/b.kxt"}, "/a.kxt"},
        {"Steps", {"kalepo", "/data/./x//../amis.kxt"}, "/data/amis.kxt"},
        {"RelativeSteps", {"kalepo", "./sub/../amis.kxt"}, here + "/amis.kxt"},
        // Not text in any encoding the program knows: the bytes stay as the system gave them.
        {"NotUtf8", {"kalepo", "/data/caf\xE9.kxt"}, "/data/caf\xE9.kxt"},
        {"RelativeNotUtf8", {"kalepo", "caf\xE9\t.kxt"}, here + "/caf\xE9\t.kxt"},
    };
    for (const ArgumentCase& c : cases)
        EXPECT_EQ(FileArgument(c.arguments), c.expected) << c.name;
}

// ---- Real processes ----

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
    ASSERT_TRUE(SendToRunningCopy(B(travail), "kalepo", runtimeFolder(), 20000))
        << "the running copy never took the request";
    ASSERT_TRUE(QTest::qWaitFor([&] { return savedByTheProgram(amis); }, 20000))
        << "the named directory was not on screen";
    EXPECT_EQ(ReadFileBytes(amis), "A\r\nB\r\n");
    // And travail is on screen now: asked for amis again, it saves travail first.
    ASSERT_TRUE(SendToRunningCopy(B(amis), "kalepo", runtimeFolder(), 20000));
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
        requests.request(B(path));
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
    requests.request(B(travail));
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
    QByteArrayList opened;
    QObject::connect(&channel, &InstanceChannel::openRequested,
                     [&](const QByteArray& path) { opened << path; });
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = channel.socketPath().toLocal8Bit();
    ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const QByteArray relative = RequestFor("amis.kxt");
    ASSERT_EQ(::send(fd, relative.constData(), relative.size(), MSG_NOSIGNAL), relative.size());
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
