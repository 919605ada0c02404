// Finding the user's address books (RFC 6764: well-known address, principal, home set) and
// making one (RFC 5689's extended MKCOL).
#include "sync/carddav_client.h"

#include "sync/carddav_href.h"
#include "sync/carddav_requests.h"
#include "sync/http_url_policy.h"

#include <QUuid>

namespace kalepo::sync {

using namespace carddav;

namespace {

// Statuses that say "nothing of the kind here" while discovering, rather than a failure.
bool NothingHere(int status) {
    return status == 400 || status == 404 || status == 405 || status == 410 || status == 501;
}

} // namespace

std::optional<QUrl> CardDavClient::homeOfPrincipal(const QUrl& principal) {
    const HttpRequest request = Propfind(principal, "0", davxml::HomeSetPropfind());
    const HttpAnswer answer = send(request);
    if (answer.status != 207)
        failOn(request, answer);
    const davxml::Multistatus status = Parse(request, answer);
    const davxml::DavResponse* self = Self(status, answer.url);
    if (!self || self->addressBookHomeSet.empty())
        return std::nullopt;
    return Resolved(answer.url, self->addressBookHomeSet.front());
}

// Where `url` says the user's address books are: its home set, or its principal's. `quiet`: an
// address that is no DAV resource at all (the well-known one of a server without it) is no
// failure.
std::optional<QUrl> CardDavClient::homeFrom(const QUrl& url, bool quiet) {
    const HttpRequest request = Propfind(url, "0", davxml::DiscoveryPropfind());
    const HttpAnswer answer = send(request);
    if (answer.status != 207) {
        if (quiet || NothingHere(answer.status))
            return std::nullopt;
        failOn(request, answer);
    }
    const davxml::Multistatus status = Parse(request, answer);
    const davxml::DavResponse* self = Self(status, answer.url);
    if (!self)
        return std::nullopt;
    if (self->isAddressBook && !quiet) {
        book_ = Resolved(answer.url, self->href);
        bookName_ = self->displayName.value_or("");
        return std::nullopt;
    }
    if (!self->addressBookHomeSet.empty())
        return Resolved(answer.url, self->addressBookHomeSet.front());
    if (!self->currentUserPrincipal.empty())
        return homeOfPrincipal(Resolved(answer.url, self->currentUserPrincipal.front()));
    // A collection that names neither may be the home itself.
    if (!quiet && self->isCollection)
        home_ = Resolved(answer.url, self->href);
    return std::nullopt;
}

std::vector<AddressBookInfo> CardDavClient::booksIn(const QUrl& home) {
    const HttpRequest request = Propfind(home, "1", davxml::ListingPropfind());
    const HttpAnswer answer = send(request);
    if (answer.status != 207)
        failOn(request, answer);
    std::vector<AddressBookInfo> books;
    for (const davxml::DavResponse& response : Parse(request, answer).responses) {
        if (!response.isAddressBook)
            continue;
        books.push_back(
            {UrlText(Resolved(answer.url, response.href)), response.displayName.value_or("")});
    }
    return books;
}

Discovery CardDavClient::discover() {
    QUrl wellKnown = start_.adjusted(QUrl::RemovePath | QUrl::RemoveQuery);
    wellKnown.setPath(QStringLiteral("/.well-known/carddav"));
    const bool atServerRoot = start_.path() == QLatin1String("/");

    const QUrl previousBook = book_;
    book_.clear();
    home_.clear();
    // A bare server is asked through its well-known address first (RFC 6764); an address with
    // a path is asked itself first, being most likely the user's principal, home or book.
    std::optional<QUrl> home;
    if (atServerRoot)
        home = homeFrom(wellKnown, true);
    if (!home)
        home = homeFrom(start_, false);
    if (!book_.isEmpty()) {
        Discovery found;
        found.addressBooks.push_back({UrlText(book_), bookName_});
        return found;
    }
    if (!home && !atServerRoot)
        home = homeFrom(wellKnown, true);
    if (home)
        home_ = *home;
    if (home_.isEmpty()) {
        book_ = previousBook;
        throw SyncError("Aucun carnet d'adresses trouvé à " + ShownUrl(start_) +
                        " : le serveur n'y indique ni compte CardDAV ni carnet d'adresses.");
    }
    Discovery found;
    found.homeUrl = UrlText(home_);
    found.addressBooks = booksIn(home_);
    return found;
}

std::string CardDavClient::createAddressBook(const std::string& displayName) {
    if (home_.isEmpty())
        discover();
    if (home_.isEmpty())
        throw SyncError("Impossible de créer un carnet d'adresses à " + ShownUrl(start_) +
                        " : c'est déjà l'adresse d'un carnet, pas celle d'un compte.");
    // A fresh name that no other program can have taken; the user sees the display name.
    const std::string path = *CanonicalHref(home_, home_.path(QUrl::FullyEncoded).toStdString());
    const QUrl url =
        WithPath(home_, AsFolder(path) +
                            QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + "/");
    const HttpRequest request{
        "MKCOL", url, {{"Content-Type", kXmlType}}, davxml::MakeAddressBook(displayName)};
    const HttpAnswer answer = send(request);
    if (answer.status != 201 && answer.status != 200 && answer.status != 204)
        failOn(request, answer);
    book_ = url;
    return UrlText(book_);
}

} // namespace kalepo::sync
