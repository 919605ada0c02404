#include "app/open_requests.h"

#include "mainwindow/tform1.h"

#include <QApplication>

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

void OpenRequests::request(const QString& path) {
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
    const QString path = std::exchange(waiting_, QString());
    if (window_.isMinimized())
        window_.showNormal();
    window_.raise();
    window_.activateWindow();
    window_.RunCommand([&] { window_.OpenDirectoryFile(path); });
}

} // namespace kalepo
