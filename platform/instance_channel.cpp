#include "platform/instance_channel.h"

#include "platform/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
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

// The running copy's answer: the request is taken.
constexpr char kTaken = 'K';
// How often a second copy tries again while the running copy is not listening yet or has no
// room; how long the running copy stops taking connections when the system has no room.
constexpr int kRetryMs = 100;

QString SocketPath(const QString& name, const QString& folder) {
    const QString where = folder.isEmpty() ? InstanceFolder() : folder;
    if (where.isEmpty())
        return QString();
    return QDir(where).filePath(name + QStringLiteral(".socket"));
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

// The path's length as the request's head gives it; the head must be there.
quint32 DeclaredLength(const QByteArray& bytes) {
    quint32 length = 0;
    for (int i = 0; i < kRequestHeadBytes; ++i)
        length = (length << 8) | static_cast<unsigned char>(bytes.at(i));
    return length;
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

// How one attempt of the second copy ended.
enum class Attempt {
    Taken,   // the running copy took the request
    Dropped, // closed without taking it (no room, or it came too late): it may be sent again
    GaveUp,  // not taken, and not to be sent again
};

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

// The wait is over: this end stops reading, after which the running copy's answer can no longer
// be sent, and it acts on no request whose answer it could not send. An answer sent before is
// still here, and counts.
Attempt Withdraw(int fd) {
    ::shutdown(fd, SHUT_RD);
    char answer = 0;
    return ::recv(fd, &answer, 1, MSG_DONTWAIT) == 1 && answer == kTaken ? Attempt::Taken
                                                                         : Attempt::GaveUp;
}

// Waits for the running copy's answer until the deadline.
Attempt AwaitAnswer(int fd, const QDeadlineTimer& deadline) {
    for (;;) {
        char answer = 0;
        const ssize_t n = ::recv(fd, &answer, 1, MSG_DONTWAIT);
        if (n == 1)
            return answer == kTaken ? Attempt::Taken : Attempt::GaveUp;
        if (n == 0 || errno == ECONNRESET)
            return Attempt::Dropped;
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return Attempt::GaveUp;
        if (deadline.hasExpired())
            return Withdraw(fd);
        pollfd wait{fd, POLLIN, 0};
        ::poll(&wait, 1, static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)));
    }
}

// One attempt on a connected socket: the request, then the answer.
Attempt HandOver(int fd, const QByteArray& request, const QDeadlineTimer& deadline) {
    if (!SameUser(fd))
        return Attempt::GaveUp;
    // A request cut short is never acted on: nothing to withdraw.
    if (!SendAll(fd, request, deadline))
        return deadline.hasExpired() ? Attempt::GaveUp : Attempt::Dropped;
    return AwaitAnswer(fd, deadline);
}

} // namespace

// One connection to the running copy: read until its request is whole (or cannot be one), then
// answered and closed. One that has no whole request when its time is up is closed.
class InstanceChannel::Peer : public QObject {
public:
    Peer(int fd, InstanceChannel& channel) : QObject(&channel), fd_(fd), channel_(channel) {
        ++channel_.waiting_;
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { readWaiting(); });
        // A last look first: the request may be there already when the event loop was kept
        // busy past the time.
        QTimer::singleShot(kRequestTimeoutMs, this, [this] {
            readWaiting();
            end();
        });
    }
    ~Peer() override { close(); }

private:
    void readWaiting() {
        while (fd_ >= 0) {
            // Read no further than a request can reach; anything longer is not one.
            char buffer[kMaxRequestBytes + 1];
            const auto room = static_cast<std::size_t>(kMaxRequestBytes + 1 - bytes_.size());
            const ssize_t n = ::recv(fd_, buffer, room, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return; // the rest is still on its way
            if (n <= 0) {
                end(); // the peer left before its request was whole
                return;
            }
            bytes_.append(buffer, n);
            if (!whole())
                continue;
            answer();
            return;
        }
    }

    // Whether the request is all there, or has gone past what a request can be.
    bool whole() const {
        if (bytes_.size() < kRequestHeadBytes)
            return false;
        const quint32 length = DeclaredLength(bytes_);
        return length > static_cast<quint32>(kMaxPathBytes) ||
               bytes_.size() >= kRequestHeadBytes + static_cast<qsizetype>(length);
    }

    // The answer goes first, and the request counts only once it went out: a second copy that
    // has given up reads no more, and the answer then cannot be sent.
    void answer() {
        const std::optional<QByteArray> path = PathFromRequest(bytes_);
        const bool taken = path && ::send(fd_, &kTaken, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
        end();
        if (taken)
            emit channel_.openRequested(*path);
    }

    // Closed at once; the object goes when the event loop comes back.
    void end() {
        if (fd_ < 0)
            return;
        close();
        deleteLater();
    }

    // Closed, and no longer counted as waiting.
    void close() {
        if (fd_ < 0)
            return;
        notifier_->setEnabled(false);
        ::close(fd_);
        fd_ = -1;
        --channel_.waiting_;
    }

    int fd_;
    InstanceChannel& channel_;
    QSocketNotifier* notifier_ = nullptr;
    QByteArray bytes_;
};

std::optional<QByteArray> PathFromRequest(const QByteArray& bytes) {
    if (bytes.size() < kRequestHeadBytes)
        return std::nullopt;
    const quint32 length = DeclaredLength(bytes);
    if (length == 0 || length > static_cast<quint32>(kMaxPathBytes) ||
        bytes.size() != kRequestHeadBytes + static_cast<qsizetype>(length))
        return std::nullopt;
    const QByteArray path = bytes.mid(kRequestHeadBytes);
    if (!path.startsWith('/') || path.contains('\0'))
        return std::nullopt;
    return path;
}

QByteArray RequestFor(const QByteArray& absolutePath) {
    const auto length = static_cast<quint32>(absolutePath.size());
    QByteArray request;
    request.reserve(kRequestHeadBytes + absolutePath.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        request.append(static_cast<char>((length >> shift) & 0xff));
    return request + absolutePath;
}

InstanceChannel::InstanceChannel(QString name, QString folder, QObject* parent)
    : QObject(parent), path_(SocketPath(name, folder)) {}

InstanceChannel::~InstanceChannel() {
    // The connections go first, while the channel they count themselves off is whole.
    const QObjectList children = this->children();
    for (QObject* child : children)
        delete dynamic_cast<Peer*>(child);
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
            // Out of descriptors or memory, the connection stays queued and would wake the
            // event loop again at once, round and round.
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                pauseListening();
            return;
        }
        // Beyond the few that may wait, a connection is closed at once: the queue empties
        // however many come, and a second copy that meets a closed line tries again.
        if (waiting_ >= kMaxWaitingConnections || !SameUser(fd)) {
            ::close(fd);
            continue;
        }
        new Peer(fd, *this);
    }
}

void InstanceChannel::pauseListening() {
    if (!notifier_->isEnabled())
        return;
    notifier_->setEnabled(false);
    QTimer::singleShot(kRetryMs, this, [this] { notifier_->setEnabled(true); });
}

bool SendToRunningCopy(const QByteArray& absolutePath, const QString& name, const QString& folder,
                       int timeoutMs) {
    const QByteArray request = RequestFor(absolutePath);
    if (!PathFromRequest(request))
        return false;
    const std::optional<sockaddr_un> address =
        AddressOf(QFile::encodeName(SocketPath(name, folder)));
    if (!address)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return false;
        Attempt attempt = Attempt::Dropped;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
            attempt = HandOver(fd, request, deadline);
        } else if (errno != ENOENT && errno != ECONNREFUSED && errno != EAGAIN && errno != EINTR) {
            attempt = Attempt::GaveUp;
        }
        ::close(fd);
        if (attempt == Attempt::Taken)
            return true;
        // The running copy may still be on its way to listening, or have no room just now.
        if (attempt == Attempt::GaveUp || deadline.hasExpired())
            return false;
        ::usleep(static_cast<useconds_t>(
            std::min<qint64>(kRetryMs, std::max<qint64>(deadline.remainingTime(), 0)) * 1000));
    }
}

} // namespace kalepo
