#include "platform/instance_channel.h"

#include "platform/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace kalepo {

namespace {

const QByteArray kTaken = QByteArrayLiteral("OK\n");
// A peer that connects and then says nothing is let go after this long.
constexpr int kPeerTimeoutMs = 5000;

QString SocketPath(const QString& name, const QString& folder) {
    return QDir(folder.isEmpty() ? InstanceFolder() : folder)
        .filePath(name + QStringLiteral(".socket"));
}

// Whether the process at the other end of the socket runs as this process's user.
bool SameUser(const QLocalSocket& socket) {
    struct ucred peer {};
    socklen_t size = sizeof peer;
    const auto fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof peer && peer.uid == geteuid();
}

} // namespace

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

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::listen() {
    server_ = new QLocalServer(this);
    // Made private to the user before it can be reached (Qt binds it in a private folder first).
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path_);
    if (!server_->listen(path_)) {
        delete server_;
        server_ = nullptr;
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection())
            take(socket);
    });
    return true;
}

void InstanceChannel::take(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!SameUser(*socket)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    QTimer::singleShot(kPeerTimeoutMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // Read no further than a request can reach; anything longer is not one.
        const QByteArray bytes = socket->peek(kMaxRequestBytes + 1);
        if (!bytes.contains('\n') && bytes.size() <= kMaxRequestBytes)
            return; // the rest is still on its way
        socket->readAll();
        const std::optional<QString> path = PathFromRequest(bytes);
        if (!path) {
            socket->abort();
            return;
        }
        socket->write(kTaken);
        socket->flush();
        socket->disconnectFromServer();
        emit openRequested(*path);
    });
}

bool SendToRunningCopy(const QString& absolutePath, const QString& name, const QString& folder,
                       int timeoutMs) {
    const QByteArray request = RequestFor(absolutePath);
    if (!PathFromRequest(request))
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running copy may still be on its way to listening: try again until the deadline.
    for (;;) {
        socket.connectToServer(SocketPath(name, folder));
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    if (!SameUser(socket))
        return false;
    socket.write(request);
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
        return false;
    QByteArray answer;
    while (answer.size() < kTaken.size() &&
           socket.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1))))
        answer += socket.read(kTaken.size() - answer.size());
    answer += socket.read(kTaken.size() - answer.size());
    return answer == kTaken;
}

} // namespace kalepo
