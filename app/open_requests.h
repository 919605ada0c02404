#pragma once
// The directories a second copy of the program hands over: each is opened in the window as
// "&Charger" opens a chosen file, and the window comes to the front. A request that comes while
// a box is open (a question, the password, a progress box) waits until it is closed, so that no
// load ever runs inside another command.

#include <QByteArray>
#include <QObject>
#include <QTimer>

namespace kalepo {

class TForm1;

class OpenRequests : public QObject {
    Q_OBJECT
public:
    explicit OpenRequests(TForm1& window);

    // Opens the directory at `path` (a full path, as the file system's bytes) now, or as soon as
    // the window can take it; a later request replaces one that is still waiting.
    void request(const QByteArray& path);

private:
    void tryNow();

    TForm1& window_;
    QByteArray waiting_;
    QTimer retry_;
};

} // namespace kalepo
