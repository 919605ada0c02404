#include "platform/single_instance.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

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

} // namespace
} // namespace kalepo
