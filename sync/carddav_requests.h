#pragma once
// What the parts of the CardDAV client share: addresses made and shown in one way, and WebDAV
// requests made and read in one way (an answer that is not XML is reported with its address).

#include "sync/carddav_xml.h"
#include "sync/http_session.h"

#include <QUrl>

#include <string>

namespace kalepo::sync::carddav {

inline constexpr const char* kXmlType = "application/xml; charset=utf-8";
inline constexpr const char* kCardType = "text/vcard; charset=utf-8";

// The address the user typed, as the client uses it: "https://" when no scheme was given, the
// user name it held moved to `user` when that is empty, any password in it dropped.
QUrl StartUrl(std::string text, std::string& user);

// The full address, as kept in the account and shown to the user (never with user info).
std::string UrlText(const QUrl& url);

// The same server with another (canonical, encoded) path.
QUrl WithPath(const QUrl& server, const std::string& path);

// `path` with a "/" at its end.
std::string AsFolder(std::string path);

HttpRequest Propfind(const QUrl& url, const char* depth, QByteArray body);

// The multistatus `answer` holds; a SyncError naming the request when it is not readable.
davxml::Multistatus Parse(const HttpRequest& request, const HttpAnswer& answer);

// The response about the resource that was asked for (a Depth 0 request), or the only one.
const davxml::DavResponse* Self(const davxml::Multistatus& status, const QUrl& asked);

// The collection `href` names, as a full address; a SyncError when it is no usable path.
QUrl Resolved(const QUrl& base, const std::string& href);

} // namespace kalepo::sync::carddav
