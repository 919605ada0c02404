#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kalepo {

QString InstanceFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

SingleInstance::SingleInstance(QString name, QString folder)
    : path_(QDir(folder.isEmpty() ? InstanceFolder() : folder)
                .filePath(name + QStringLiteral(".lock"))) {}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0)
        close(fd_);
}

bool SingleInstance::tryAcquire() {
    if (fd_ >= 0)
        return true;
    // Close-on-exec: a program we start (a browser, the mailer) must not keep the lock alive
    // after we end. Private to the user: in a shared temporary folder another user's file
    // cannot be opened, and the program then simply runs unprotected.
    const int fd = open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        fd_ = fd;
        return true;
    }
    const bool heldElsewhere = errno == EWOULDBLOCK;
    close(fd);
    return !heldElsewhere;
}

} // namespace kalepo
