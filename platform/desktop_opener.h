#pragma once
// What the desktop opens for the program: a mail, a web page, a telephone call. The program
// uses the desktop's own handlers (QtDesktopOpener, installed on first use); a test installs a
// recording stand-in (recording_desktop_opener.h) so that no real mail program or browser starts.
//
// Addresses go to the desktop as URLs, never through a shell command line, so no text of the
// directory can become a command.

#include <QString>
#include <QUrl>

#include <memory>

namespace kalepo {

// A request to place a telephone call, with the four texts a dialler is given.
struct CallRequest {
    QString destination;     // the number, as shown
    QString applicationName; // who asks for the call
    QString calledParty;     // empty text
    QString comment;         // empty text

    bool operator==(const CallRequest&) const = default;
};

// The desktop's address for a call: "tel:" and the number, exactly, its spaces and any "#" or
// "?" kept in the number rather than read as parts of the address.
QUrl TelUrl(const QString& number);

class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;

    // Hands the address to the program the desktop has for it. Nothing is reported back: no
    // such program, or one that refuses, is the desktop's business.
    virtual void openUrl(const QUrl& url) = 0;
    // Hands the call to the desktop's dialler (its handler of "tel:" addresses), which takes
    // only the number; the other texts have no place in such an address.
    virtual void requestCall(const CallRequest& call) = 0;
};

// The opener in use: the desktop's, unless a test has installed another.
DesktopOpener& Desktop();

// Installs the given opener (nothing: the desktop's again) and gives back the former one.
std::unique_ptr<DesktopOpener> SetDesktop(std::unique_ptr<DesktopOpener> opener);

} // namespace kalepo
