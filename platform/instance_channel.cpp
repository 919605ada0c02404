#include "platform/instance_channel.h"

#include "platform/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kalepo {

namespace {

const QByteArray kTaken = QByteArrayLiteral("OK\n");
// A peer that connects and then says nothing is let go after this long.
constexpr int kPeerTimeoutMs = 5000;
// How often a second copy tries again while the running copy is not listening yet.
constexpr int kRetryMs = 100;

QString SocketPath(const QString& name, const QString& folder) {
    return QDir(folder.isEmpty() ? InstanceFolder() : folder)
        .filePath(name + QStringLiteral(".socket"));
}

// The socket's address, or nothing when the path is too long for one.
std::optional<sockaddr_un> AddressOf(const QByteArray& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof address.sun_path)
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return address;
}

// Whether the process at the other end of the socket runs as this process's user.
bool SameUser(int fd) {
    struct ucred peer {};
    socklen_t size = sizeof peer;
    return fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof peer && peer.uid == geteuid();
}

// A socket of the user's alone at `path`, listening. It is bound in a private folder made
// beside it and renamed into place once its permissions are the user's only, so that nobody
// can reach it in between, whatever the folder's own permissions and the process's umask.
int ListeningSocket(const QByteArray& path) {
    const std::optional<sockaddr_un> address = AddressOf(path);
    if (!address)
        return -1;
    const int slash = path.lastIndexOf('/');
    // Short names: the bound path must fit in a socket address as the final one does.
    QByteArray privateFolder = (slash >= 0 ? path.left(slash + 1) : QByteArray()) + ".kXXXXXX";
    if (!::mkdtemp(privateFolder.data()))
        return -1;
    const QByteArray bound = privateFolder + "/s";
    const std::optional<sockaddr_un> boundAddress = AddressOf(bound);
    int fd = -1;
    if (boundAddress)
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    bool ok = fd >= 0 &&
              ::bind(fd, reinterpret_cast<const sockaddr*>(&*boundAddress), sizeof *boundAddress) ==
                  0 &&
              ::chmod(bound.constData(), 0600) == 0 && ::listen(fd, SOMAXCONN) == 0;
    // A socket a copy which ended left behind is replaced.
    ok = ok && ::rename(bound.constData(), path.constData()) == 0;
    if (!ok) {
        ::unlink(bound.constData());
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    ::rmdir(privateFolder.constData());
    return fd;
}

// Writes all of `bytes`, waiting for the socket at most until the deadline.
bool SendAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent,
                                 static_cast<std::size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wait{fd, POLLOUT, 0};
            if (::poll(&wait, 1, static_cast<int>(deadline.remainingTime())) > 0)
                continue;
        }
        return false;
    }
    return true;
}

} // namespace

// One connection to the running copy: read until a request is whole (or cannot be one), then
// answered and closed. It closes itself after the peer time-out whatever the peer does.
class InstanceChannel::Peer : public QObject {
public:
    Peer(int fd, InstanceChannel& channel) : QObject(&channel), fd_(fd), channel_(channel) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { readWaiting(); });
        QTimer::singleShot(kPeerTimeoutMs, this, [this] { end(); });
    }
    ~Peer() override {
        if (fd_ >= 0)
            ::close(fd_);
    }

private:
    void readWaiting() {
        // Read no further than a request can reach; anything longer is not one.
        char buffer[kMaxRequestBytes + 1];
        const auto room = static_cast<std::size_t>(kMaxRequestBytes + 1 - bytes_.size());
        const ssize_t n = ::recv(fd_, buffer, room, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            end(); // the peer left before its request was whole
            return;
        }
        bytes_.append(buffer, n);
        if (!bytes_.contains('\n') && bytes_.size() <= kMaxRequestBytes)
            return; // the rest is still on its way
        const std::optional<QString> path = PathFromRequest(bytes_);
        if (path)
            SendAll(fd_, kTaken, QDeadlineTimer(kPeerTimeoutMs));
        end();
        if (path)
            emit channel_.openRequested(*path);
    }

    // Closed at once; the object goes when the event loop comes back.
    void end() {
        notifier_->setEnabled(false);
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        deleteLater();
    }

    int fd_;
    InstanceChannel& channel_;
    QSocketNotifier* notifier_ = nullptr;
    QByteArray bytes_;
};

std::optional<QString> PathFromRequest(const QByteArray& bytes) {
    const qsizetype end = bytes.indexOf('\n');
    if (end < 0 || end + 1 > kMaxRequestBytes || end + 1 != bytes.size())
        return std::nullopt;
    const QByteArray raw = bytes.left(end);
    for (const char c : raw) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = utf8.decode(raw);
    if (utf8.hasError() || !path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return path;
}

QByteArray RequestFor(const QString& absolutePath) {
    return absolutePath.toUtf8() + '\n';
}

InstanceChannel::InstanceChannel(QString name, QString folder, QObject* parent)
    : QObject(parent), path_(SocketPath(name, folder)) {}

InstanceChannel::~InstanceChannel() {
    if (listener_ >= 0)
        ::close(listener_);
}

bool InstanceChannel::listen() {
    if (listener_ >= 0)
        return true;
    listener_ = ListeningSocket(QFile::encodeName(path_));
    if (listener_ < 0)
        return false;
    notifier_ = new QSocketNotifier(listener_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &InstanceChannel::acceptWaiting);
    return true;
}

void InstanceChannel::acceptWaiting() {
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // none left (EAGAIN), or none can be taken now
        }
        if (!SameUser(fd)) {
            ::close(fd);
            continue;
        }
        new Peer(fd, *this);
    }
}

bool SendToRunningCopy(const QString& absolutePath, const QString& name, const QString& folder,
                       int timeoutMs) {
    const QByteArray request = RequestFor(absolutePath);
    if (!PathFromRequest(request))
        return false;
    const std::optional<sockaddr_un> address =
        AddressOf(QFile::encodeName(SocketPath(name, folder)));
    if (!address)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    // Blocking: this copy has nothing else to do. Each send and receive is bounded below.
    int fd = -1;
    // The running copy may still be on its way to listening: try again until the deadline.
    for (;;) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0)
            break;
        const int why = errno;
        ::close(fd);
        fd = -1;
        if (why != ENOENT && why != ECONNREFUSED && why != EAGAIN && why != EINTR)
            return false;
        if (deadline.hasExpired())
            return false;
        ::usleep(static_cast<useconds_t>(
            std::min<qint64>(kRetryMs, std::max<qint64>(deadline.remainingTime(), 0)) * 1000));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (!SameUser(fd) || !SendAll(fd, request, deadline))
        return false;
    QByteArray answer;
    while (answer.size() < kTaken.size()) {
        char buffer[8];
        const ssize_t n =
            ::recv(fd, buffer, static_cast<std::size_t>(kTaken.size() - answer.size()), 0);
        if (n > 0) {
            answer.append(buffer, n);
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1))) <= 0)
            return false;
    }
    return answer == kTaken;
}

} // namespace kalepo
