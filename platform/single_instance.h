#pragma once
// Only one copy of the program runs at a time. The running copy holds an exclusive lock on a
// file named after the lock ("kalepo.lock") in the user's runtime folder; the system drops the
// lock when the process ends, however it ends, so a copy that crashed never blocks the next.

#include <QString>

namespace kalepo {

// The folder the lock lives in: the user's runtime folder, or the temporary folder when there is
// none.
QString InstanceFolder();

class SingleInstance {
public:
    // folder empty: the user's runtime folder, or the temporary folder when there is none.
    explicit SingleInstance(QString name = QStringLiteral("kalepo"), QString folder = QString());
    // Closing the file drops the lock; the program keeps the object until it ends.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock, or when the lock cannot be taken for a reason
    // other than another process holding it (the program then runs without the protection);
    // false when another process holds it.
    bool tryAcquire();

    QString lockFilePath() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
};

} // namespace kalepo
