#include "app/open_requests.h"

#include "directory/directory_error.h"
#include "mainwindow/tform1.h"

#include <QApplication>
#include <QFile>

#include <utility>

namespace kalepo {

namespace {
constexpr int kRetryMs = 250;
}

OpenRequests::OpenRequests(TForm1& window) : QObject(&window), window_(window) {
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, &OpenRequests::tryNow);
}

void OpenRequests::request(const QByteArray& path) {
    waiting_ = path;
    tryNow();
}

void OpenRequests::tryNow() {
    if (waiting_.isEmpty())
        return;
    // Not while a box is open or a menu is down, nor before the password let the window show.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
        !window_.isVisible()) {
        retry_.start();
        return;
    }
    const QByteArray fileName = std::exchange(waiting_, QByteArray());
    if (window_.isMinimized())
        window_.showNormal();
    window_.raise();
    window_.activateWindow();
    window_.RunCommand([&] {
        const QString path = QFile::decodeName(fileName);
        // The window names its directory by text. A name that text cannot give back byte for
        // byte (one not in UTF-8) would lead to another file or to none: the window says it
        // cannot open it rather than load whatever the text names.
        if (QFile::encodeName(path) != fileName)
            throw DirectoryError(CannotOpenText(path.toStdString()));
        window_.OpenDirectoryFile(path);
    });
}

} // namespace kalepo
