/*
 * Helpers the CardDAV client shares for addresses and WebDAV requests. StartUrl turns what the
 * user typed into the starting address. Resolved turns a server href into a full folder address:
 * the path is canonicalized by CanonicalHref, and WithPath rebuilds it on the server the href
 * points to. Self picks the response describing the requested resource, and Parse wraps the XML
 * reader so that a failure names the method and address.
 */
#include "sync/carddav_requests.h"

#include "sync/carddav_href.h"
#include "sync/http_url_policy.h"

#include <algorithm>

namespace kalepo::sync::carddav {

// `text` is taken by value so its blanks can be trimmed in place, trailing ones first, then
// leading ones.
QUrl StartUrl(std::string text, std::string& user) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
    // "dav.exemple.fr" is taken as the HTTPS address it stands for.
    if (!text.empty() && text.find("://") == std::string::npos)
        text = "https://" + text;
    QUrl url(QString::fromStdString(text), QUrl::TolerantMode);
    // A user already given wins over one held in the address. Either way the user info, password
    // included, is removed just below.
    if (user.empty() && !url.userName().isEmpty())
        user = url.userName().toStdString();
    url.setUserInfo(QString());
    url.setFragment(QString());
    // An empty path becomes "/", which discover reads as a bare server.
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    return url;
}

std::string UrlText(const QUrl& url) {
    // FullyEncoded gives one encoded form, so the same address always yields the same stored
    // string.
    return url.toString(QUrl::RemoveUserInfo | QUrl::FullyEncoded).toStdString();
}

// The same server with another (canonical, encoded) path.
QUrl WithPath(const QUrl& server, const std::string& path) {
    // The origin is scheme, host and port with the user info removed. The path is appended as raw
    // bytes so that its percent escapes reach the URL unchanged.
    const QByteArray origin = server
                                  .adjusted(QUrl::RemovePath | QUrl::RemoveQuery |
                                            QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                                  .toEncoded();
    return QUrl::fromEncoded(origin + QByteArray::fromStdString(path), QUrl::StrictMode);
}

std::string AsFolder(std::string path) {
    // An empty path becomes "/".
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

HttpRequest Propfind(const QUrl& url, const char* depth, QByteArray body) {
    // Depth "0" asks about the resource alone, and "1" about the resource and its direct members.
    return {"PROPFIND", url, {{"Depth", depth}, {"Content-Type", kXmlType}}, std::move(body)};
}

davxml::Multistatus Parse(const HttpRequest& request, const HttpAnswer& answer) {
    // Only XmlError is translated into a SyncError; any other exception passes through unchanged.
    try {
        return davxml::ParseMultistatus(answer.body);
    } catch (const davxml::XmlError& error) {
        throw SyncError("Réponse illisible du serveur à " + request.method.toStdString() + " " +
                        ShownUrl(answer.url) + " : " + error.what());
    }
}

// The response about the resource that was asked for (a Depth 0 request), or the only one.
const davxml::DavResponse* Self(const davxml::Multistatus& status, const QUrl& asked) {
    // Both sides are canonicalized against the asked address and compared as folders, so "/book"
    // matches "/book/" and "%7e" matches "~". When nothing matches, a lone response is taken;
    // several unmatched ones give null.
    const auto askedPath = CanonicalHref(asked, asked.path(QUrl::FullyEncoded).toStdString());
    for (const davxml::DavResponse& response : status.responses) {
        const auto path = CanonicalHref(asked, response.href);
        if (path && askedPath && AsFolder(*path) == AsFolder(*askedPath))
            return &response;
    }
    return status.responses.size() == 1 ? &status.responses.front() : nullptr;
}

QUrl Resolved(const QUrl& base, const std::string& href) {
    // Canonicalizing first rejects hrefs with dot segments or no absolute path. The error message
    // quotes at most 200 characters of the href.
    const auto path = CanonicalHref(base, href);
    if (!path)
        throw SyncError("Adresse invalide dans la réponse du serveur : « " + href.substr(0, 200) +
                        " »");
    // A link to another server is followed there (its address still passes the rules of
    // http_url_policy.h before anything is sent).
    QUrl target = base.resolved(QUrl::fromEncoded(QByteArray::fromStdString(href)));
    return WithPath(target, AsFolder(*path));
}

} // namespace kalepo::sync::carddav
