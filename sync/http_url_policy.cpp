/*
 * Decides whether the client may talk to an address, and says why not in French: https to any
 * host, http only to this machine, and no redirect from https to any other scheme. The session
 * calls RefusedUrlReason before its first request and RefusedRedirectReason for each redirect it
 * follows.
 */
#include "sync/http_url_policy.h"

#include <QHostAddress>

namespace kalepo::sync {

bool IsLoopbackHost(const QString& host) {
    QString name = host.toLower();
    // A trailing dot, as in "localhost.", names the same host.
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name == QLatin1String("localhost"))
        return true;
    QHostAddress address;
    // No name other than localhost is resolved, so only literal addresses can count as loopback.
    if (!address.setAddress(name))
        return false;
    if (address.isLoopback())
        return true;
    // An IPv4 loopback written as an IPv6 mapped address reaches this machine as well.
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 && (v4 >> 24) == 127;
}

std::string ShownUrl(const QUrl& url) {
    // User name and password are removed so that no message ever shows them.
    return url.toString(QUrl::RemoveUserInfo).toStdString();
}

std::optional<std::string> RefusedUrlReason(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return "Adresse de serveur invalide : « " + ShownUrl(url) +
               " » (il faut une adresse complète, comme https://exemple.fr/)";
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return std::nullopt;
    if (scheme == QLatin1String("http")) {
        if (IsLoopbackHost(url.host()))
            return std::nullopt;
        return "Adresse refusée : « " + ShownUrl(url) +
               " » n'est pas chiffrée. Le mot de passe et les fiches ne passent que par "
               "https:// (http:// seulement vers cette machine : localhost, 127.0.0.1, ::1).";
    }
    return "Adresse refusée : « " + ShownUrl(url) + " » (seuls https:// et http:// sont acceptés)";
}

std::optional<std::string> RefusedRedirectReason(const QUrl& from, const QUrl& to) {
    if (from.scheme().toLower() == QLatin1String("https") &&
        to.scheme().toLower() != QLatin1String("https"))
        return "Redirection refusée : le serveur renvoie de « " + ShownUrl(from) + " » vers « " +
               ShownUrl(to) + " », qui n'est pas chiffrée.";
    // A redirect that passes the scheme rule still goes through the ordinary address rules, so
    // https to plain http on localhost is refused above, while http on localhost to https
    // elsewhere is allowed.
    return RefusedUrlReason(to);
}

} // namespace kalepo::sync
