#pragma once
// A private line from a second copy of the program to the running one, so that a directory
// opened from the file manager while Kalepo runs lands in the window that is already there.
//
// The running copy listens on a local socket ("kalepo.socket") beside its single-instance lock
// in the user's runtime folder, open to the same user only. The socket is the system's own
// (AF_UNIX), watched by the event loop: a networking library would cost every start its own
// chain of libraries for this one small line.
//
// A second copy sends one request: the length of the directory's full path (four bytes, most
// significant first), then the path's bytes as the file system has them, so that any name the
// system can open goes through, whatever it holds (a tab, a line end) and in whatever encoding.
// The running copy answers one byte, and acts on the request only once that answer went out.
//
// Both ends agree on what happened even when the running copy is busy for longer than the
// second copy waits: either the directory opens and the second copy ends quietly, or the second
// copy tells the user and the directory never opens. A second copy that gives up stops reading
// first; from then on the running copy's answer cannot be sent, so the running copy drops the
// request. An answer sent just before is still read, and counts.
//
// A connection that brings no whole request within a short time is closed, and only a few wait
// at once (more are closed as they come): idle connections can neither keep the running copy
// busy nor crowd out a real request, which the second copy sends again until it gives up.
//
// Each end makes sure the other belongs to the same user (the socket's peer credentials), and
// the path is data only: checked for shape here, then loaded as "&Charger" loads a chosen file,
// with its own checks.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class QSocketNotifier;

namespace kalepo {

// The longest path a request carries: the system's longest (PATH_MAX) without its final zero.
inline constexpr int kMaxPathBytes = 4095;
// The request's head: the path's length.
inline constexpr int kRequestHeadBytes = 4;
inline constexpr int kMaxRequestBytes = kRequestHeadBytes + kMaxPathBytes;
// At most this many connections wait for their request at once; the next ones are closed.
inline constexpr int kMaxWaitingConnections = 16;
// A connection that has not brought a whole request after this long is closed.
inline constexpr int kRequestTimeoutMs = 2000;

// The path a whole request carries, as the file system's bytes, or nothing when it is not one:
// cut short or followed by more, empty or longer than a path, not a full path, or with a zero
// byte (which no file name holds).
std::optional<QByteArray> PathFromRequest(const QByteArray& bytes);
// The request for a path given as the file system's bytes.
QByteArray RequestFor(const QByteArray& absolutePath);

// The running copy's end.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    // folder empty: InstanceFolder() (single_instance.h).
    explicit InstanceChannel(QString name = QStringLiteral("kalepo"), QString folder = QString(),
                             QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Starts listening, replacing a socket that a copy which ended left behind: only the holder
    // of the single-instance lock may call it. False when the socket cannot be made; the program
    // then simply runs without it, as one copy.
    bool listen();
    QString socketPath() const { return path_; }

signals:
    // A second copy asks for this directory to be opened (its full path, as the file system's
    // bytes: QFile::decodeName gives the text). It was told that the request is taken.
    void openRequested(const QByteArray& path);

private:
    class Peer;
    void acceptWaiting();
    // Stops taking connections for a moment, when the system has no room for another.
    void pauseListening();

    QString path_;
    int listener_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    // Connections accepted that have not brought their request yet.
    int waiting_ = 0;
};

// The second copy's end: hands the path (the file system's bytes) to the running copy, trying
// again while it is not listening yet or has no room, for at most `timeoutMs`. True once the
// running copy has taken it; false means that it never will.
bool SendToRunningCopy(const QByteArray& absolutePath,
                       const QString& name = QStringLiteral("kalepo"),
                       const QString& folder = QString(), int timeoutMs = 5000);

} // namespace kalepo
