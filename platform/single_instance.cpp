#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace kalepo {

namespace {

// Named after the user's number rather than the name: it is what the folder's owner is checked
// against, and it holds no character a path could stumble on.
QString PrivateFolderPath() {
    return QDir(QDir::tempPath()).filePath(QStringLiteral("kalepo-%1").arg(::geteuid()));
}

} // namespace

QString PrivateFolderRefusal(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // Made for the user alone whatever the umask. One that was already there is only checked,
    // never mended: whoever made it may still reach into it.
    if (::mkdir(name.constData(), 0700) == 0)
        ::chmod(name.constData(), 0700);
    else if (errno != EEXIST)
        return QStringLiteral("il ne peut pas être créé (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return QStringLiteral("il ne peut pas être lu (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("c'est un lien symbolique");
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("ce n'est pas un dossier");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("il appartient à un autre utilisateur");
    if ((st.st_mode & 077) != 0)
        return QStringLiteral("il est ouvert à d'autres utilisateurs (droits %1)")
            .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return QString();
}

QString InstanceFolder(QString* refusal) {
    if (refusal)
        refusal->clear();
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt checks the session's folder (the user's own, no rights for others) and says on the
        // error output what is wrong with one it does not take.
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty())
            return runtime;
    }
    const QString folder = PrivateFolderPath();
    const QString why = PrivateFolderRefusal(folder);
    if (why.isEmpty())
        return folder;
    if (refusal)
        *refusal = QStringLiteral("Le dossier %1 ne peut pas servir à Kalepo : %2.\n"
                                  "Kalepo fonctionne sans empêcher une seconde copie de démarrer.")
                       .arg(QDir::toNativeSeparators(folder), why);
    return QString();
}

SingleInstance::SingleInstance(QString name, QString folder) : folder_(std::move(folder)) {
    if (folder_.isEmpty())
        folder_ = InstanceFolder(&refusal_);
    if (!folder_.isEmpty())
        path_ = QDir(folder_).filePath(name + QStringLiteral(".lock"));
}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0)
        close(fd_);
}

bool SingleInstance::tryAcquire() {
    if (fd_ >= 0)
        return true;
    // No folder may hold the lock: the program runs unprotected (folderRefusal() says why).
    if (path_.isEmpty())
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
