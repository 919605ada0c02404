#include "platform/single_instance.h"
#include "tests/platform/without_runtime_folder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kalepo {
namespace {

const QString kName = QStringLiteral("kalepo");

// A separate process that tries the lock in the folder and tells what it got.
class Competitor {
public:
    explicit Competitor(const QString& folder) {
        process_.start(QStringLiteral(KALEPO_LOCK_HOLDER), {folder, kName});
    }
    ~Competitor() { end(); }

    QString answer() {
        // Generous safety limits only: the answer comes as soon as the lock was tried.
        if (!process_.waitForStarted(30000))
            return QStringLiteral("<not started>");
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(30000))
                return QStringLiteral("<no answer>");
        }
        return QString::fromLatin1(process_.readLine()).trimmed();
    }

    // Kills it, as a crash would end it.
    void end() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(30000);
        }
    }

private:
    QProcess process_;
};

TEST(SingleInstance, SecondProcessIsRefusedWhileWeHoldTheLock) {
    QTemporaryDir dir;
    SingleInstance ours(kName, dir.path());
    ASSERT_TRUE(ours.tryAcquire());
    EXPECT_EQ(ours.lockFilePath(), dir.filePath(QStringLiteral("kalepo.lock")));
    Competitor second(dir.path());
    EXPECT_EQ(second.answer(), QStringLiteral("refused"));
}

TEST(SingleInstance, LockIsFreeAgainWhenTheHolderEnds) {
    QTemporaryDir dir;
    Competitor first(dir.path());
    ASSERT_EQ(first.answer(), QStringLiteral("held"));
    {
        SingleInstance ours(kName, dir.path());
        EXPECT_FALSE(ours.tryAcquire());
    }
    first.end();
    SingleInstance ours(kName, dir.path());
    EXPECT_TRUE(ours.tryAcquire());
}

TEST(SingleInstance, OtherNamesDoNotCompete) {
    QTemporaryDir dir;
    Competitor first(dir.path());
    ASSERT_EQ(first.answer(), QStringLiteral("held"));
    SingleInstance other(QStringLiteral("autre"), dir.path());
    EXPECT_TRUE(other.tryAcquire());
}

TEST(SingleInstance, RunsUnprotectedWhenTheLockFileCannotBeMade) {
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath(QStringLiteral("file"));
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    SingleInstance lock(kName, notAFolder);
    EXPECT_TRUE(lock.tryAcquire());
}

// ---- Without a runtime folder ----

using testing_support::WithoutRuntimeFolder;

struct stat StatusOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

class NoRuntimeFolder : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    WithoutRuntimeFolder session{temporary.path()};
};

// Made for the user alone even under a umask that would leave the user out of it, and found
// again by a second process.
TEST_F(NoRuntimeFolder, TheLockLivesInAFolderOfTheUsersOwn) {
    const mode_t formerMask = ::umask(0277);
    SingleInstance ours;
    ::umask(formerMask);
    const QString folder = session.privateFolder();
    EXPECT_EQ(ours.folder(), folder);
    EXPECT_EQ(ours.folderRefusal(), QString());
    EXPECT_EQ(ours.lockFilePath(), folder + QStringLiteral("/kalepo.lock"));
    const struct stat st = StatusOf(folder);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    ASSERT_TRUE(ours.tryAcquire());
    Competitor second{QString()}; // its own choice of folder
    EXPECT_EQ(second.answer(), QStringLiteral("refused"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/kalepo.lock")));
}

// A folder under that name that is not the user's alone is told about and left alone, and the
// lock goes nowhere else: not to a shared name in the temporary folder, which another user
// could hold to keep the program from starting.
struct RefusedFolder {
    const char* name;
    // Puts the thing under the folder's name; `beside` is a folder of the user's own.
    std::function<bool(const QByteArray& path, const QByteArray& beside)> make;
    QString reason;
    bool needsRoot = false;
};

void PrintTo(const RefusedFolder& c, std::ostream* os) {
    *os << c.name;
}

class Refused : public NoRuntimeFolder, public ::testing::WithParamInterface<RefusedFolder> {};

TEST_P(Refused, IsToldAndNotUsed) {
    if (GetParam().needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user takes root";
    const QString folder = session.privateFolder();
    const QByteArray beside = QFile::encodeName(temporary.filePath(QStringLiteral("mine")));
    ASSERT_EQ(::mkdir(beside.constData(), 0700), 0);
    ASSERT_TRUE(GetParam().make(QFile::encodeName(folder), beside));
    const struct stat before = StatusOf(folder);

    QString refusal;
    EXPECT_EQ(InstanceFolder(&refusal), QString());
    EXPECT_EQ(refusal, QStringLiteral("Le dossier %1 ne peut pas servir à Kalepo : %2.\n"
                                      "Kalepo fonctionne sans empêcher une seconde copie de "
                                      "démarrer.")
                           .arg(folder, GetParam().reason));
    const struct stat after = StatusOf(folder);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);

    Competitor other(temporary.path()); // holds the shared name
    ASSERT_EQ(other.answer(), QStringLiteral("held"));
    SingleInstance ours;
    EXPECT_EQ(ours.folder(), QString());
    EXPECT_EQ(ours.folderRefusal(), refusal);
    EXPECT_TRUE(ours.tryAcquire()) << "runs, without the protection";
}

bool MakeFolder(const QByteArray& path, mode_t mode) {
    return ::mkdir(path.constData(), 0700) == 0 && ::chmod(path.constData(), mode) == 0;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Folders, Refused, ::testing::Values(
    RefusedFolder{"SymbolicLink", [](const QByteArray& path, const QByteArray& beside) {
        return ::symlink(beside.constData(), path.constData()) == 0; },
        QStringLiteral("c'est un lien symbolique")},
    RefusedFolder{"File", [](const QByteArray& path, const QByteArray&) {
        QFile file(QFile::decodeName(path));
        return file.open(QIODevice::WriteOnly); },
        QStringLiteral("ce n'est pas un dossier")},
    RefusedFolder{"OpenToTheGroup", [](const QByteArray& path, const QByteArray&) {
        return MakeFolder(path, 0750); },
        QStringLiteral("il est ouvert à d'autres utilisateurs (droits 0750)")},
    RefusedFolder{"OpenToOthers", [](const QByteArray& path, const QByteArray&) {
        return MakeFolder(path, 0701); },
        QStringLiteral("il est ouvert à d'autres utilisateurs (droits 0701)")},
    RefusedFolder{"AnotherUsers", [](const QByteArray& path, const QByteArray&) {
        return MakeFolder(path, 0700) && ::chown(path.constData(), 65534, 65534) == 0; },
        QStringLiteral("il appartient à un autre utilisateur"), true}
), [](const auto& info) { return std::string(info.param.name); });
// clang-format on

} // namespace
} // namespace kalepo
