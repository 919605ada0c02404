#include "app/open_requests.h"
#include "platform/path_text.h"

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
        // Named by a text that gives back the very bytes, whatever they are (path_text.h).
        window_.OpenDirectoryFile(PathText(std::string_view(fileName.data(), fileName.size())));
    });
}

} // namespace kalepo
