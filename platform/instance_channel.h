#pragma once
// A private line from a second copy of the program to the running one, so that a directory
// opened from the file manager while Kalepo runs lands in the window that is already there.
//
// The running copy listens on a local socket ("kalepo.socket") beside its single-instance lock
// in the user's runtime folder, open to the same user only. The socket is the system's own
// (AF_UNIX), watched by the event loop: a networking library would cost every start its own
// chain of libraries for this one small line. A second copy sends one request: the
// directory's full path as UTF-8 and a line end; the running copy answers "OK" and ends the
// connection. Each end makes sure the other belongs to the same user (the socket's peer
// credentials), and the path is taken as data only: checked for shape here, then loaded as
// "&Charger" loads a chosen file, with its own checks.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QSocketNotifier;

namespace kalepo {

// The longest request accepted: a path of the system's longest length and its line end.
inline constexpr int kMaxRequestBytes = 4096 + 1;

// The path a request carries, or nothing when it is not one: no line end within the limit, not
// UTF-8, a control character in it, or not a full path.
std::optional<QString> PathFromRequest(const QByteArray& bytes);
// The request for a path.
QByteArray RequestFor(const QString& absolutePath);

// The running copy's end.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    // folder empty: the single-instance lock's folder.
    explicit InstanceChannel(QString name = QStringLiteral("kalepo"), QString folder = QString(),
                             QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Starts listening, replacing a socket that a copy which ended left behind: only the holder
    // of the single-instance lock may call it. False when the socket cannot be made; the program
    // then simply runs without it, as one copy.
    bool listen();
    QString socketPath() const { return path_; }

signals:
    // A second copy asks for this directory to be opened.
    void openRequested(const QString& path);

private:
    class Peer;
    void acceptWaiting();

    QString path_;
    int listener_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

// The second copy's end: hands the path to the running copy, waiting for it at most `timeoutMs`
// (it may still be starting). True once the running copy has taken it.
bool SendToRunningCopy(const QString& absolutePath, const QString& name = QStringLiteral("kalepo"),
                       const QString& folder = QString(), int timeoutMs = 5000);

} // namespace kalepo
