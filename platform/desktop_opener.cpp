/*
 * Builds the desktop's address for a call and holds the one opener that mails, pages and calls go
 * to: Desktop makes the Qt-backed opener on first use, and SetDesktop swaps in another and gives
 * the former back.
 */
#include "platform/desktop_opener.h"

#include <QDesktopServices>

namespace kalepo {

QUrl TelUrl(const QString& number) {
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    // Decoded mode: every character of the number is data, percent-encoded where needed.
    url.setPath(number, QUrl::DecodedMode);
    return url;
}

namespace {

class QtDesktopOpener final : public DesktopOpener {
public:
    void openUrl(const QUrl& url) override { QDesktopServices::openUrl(url); }
    void requestCall(const CallRequest& call) override {
        QDesktopServices::openUrl(TelUrl(call.destination));
    }
};

std::unique_ptr<DesktopOpener>& Installed() {
    static std::unique_ptr<DesktopOpener> opener;
    return opener;
}

} // namespace

DesktopOpener& Desktop() {
    auto& opener = Installed();
    // An empty slot, at start or after SetDesktop was given nothing, gets the desktop's own opener
    // again.
    if (!opener)
        opener = std::make_unique<QtDesktopOpener>();
    return *opener;
}

std::unique_ptr<DesktopOpener> SetDesktop(std::unique_ptr<DesktopOpener> opener) {
    std::swap(Installed(), opener);
    return opener;
}

} // namespace kalepo
