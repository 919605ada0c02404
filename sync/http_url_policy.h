#pragma once
// Which addresses the CardDAV client may talk to at all. Passwords and cards travel only over
// HTTPS, except to this machine itself (a server on 127.0.0.1 for tests or a local tunnel), and a
// redirect never takes a request from HTTPS back to plain HTTP.

#include <QUrl>

#include <optional>
#include <string>

namespace kalepo::sync {

// 127.0.0.0/8, ::1 (also as ::ffff:127.x.y.z) and "localhost".
bool IsLoopbackHost(const QString& host);

// Why the client refuses to send anything to `url` (French, for the user), or nothing when it may.
std::optional<std::string> RefusedUrlReason(const QUrl& url);

// Why a redirect from `from` to `to` is not followed, or nothing when it may be.
std::optional<std::string> RefusedRedirectReason(const QUrl& from, const QUrl& to);

// The address as shown in messages: without any user name or password it may have held.
std::string ShownUrl(const QUrl& url);

} // namespace kalepo::sync
