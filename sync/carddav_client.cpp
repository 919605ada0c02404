// The client itself: its options, the address book it works on, failures told in French, and
// the writes, each guarded by an ETag so that nothing changed meanwhile is overwritten.
#include "sync/carddav_client.h"

#include "sync/carddav_href.h"
#include "sync/carddav_requests.h"
#include "sync/http_url_policy.h"

namespace kalepo::sync {

using namespace carddav;

// Only the URL, user, address book and trusted certificate come from the account, and the password
// from the caller; timeouts, batch size and limits keep their defaults.
CardDavOptions CardDavOptions::ForAccount(const Account& account, std::string password) {
    CardDavOptions options;
    options.url = account.url;
    options.user = account.user;
    options.password = std::move(password);
    options.addressBook = account.addressBook;
    options.trustedCertificateSha256 = account.trustedCertificateSha256;
    return options;
}

CardDavClient::CardDavClient(CardDavOptions options) : options_(std::move(options)) {
    start_ = StartUrl(options_.url, options_.user);
    if (!options_.addressBook.empty()) {
        // The user argument here is a local that is then dropped, so options_.user stays as it was
        // given.
        std::string ignoredUser;
        book_ = StartUrl(options_.addressBook, ignoredUser);
        // Kept in folder form, as setAddressBook also does, so both ways of setting the book give
        // the same path.
        book_.setPath(QString::fromStdString(AsFolder(book_.path().toStdString())));
    }
    HttpSessionOptions http;
    http.user = options_.user;
    http.password = options_.password;
    http.trustedCertificateSha256 = options_.trustedCertificateSha256;
    http.silenceTimeout = options_.silenceTimeout;
    http.requestTimeout = options_.requestTimeout;
    http.maxAnswerBytes = options_.maxAnswerBytes;
    // The session gets the credentials, trusted certificate, timeouts and answer limit once; every
    // request goes through it by send.
    http_ = std::make_unique<HttpSession>(std::move(http));
}

CardDavClient::~CardDavClient() = default;

std::size_t CardDavClient::requestCount() const {
    return http_->requestCount();
}

HttpAnswer CardDavClient::send(HttpRequest request) {
    return http_->send(request);
}

// Never returns: each status becomes a French SyncError naming the method and the answer's URL as
// ShownUrl shows it; 404 and 410 share one text, and statuses without their own case are told
// apart as 500 and above or any other.
void CardDavClient::failOn(const HttpRequest& request, const HttpAnswer& answer) const {
    const std::string what = request.method.toStdString() + " " + ShownUrl(answer.url);
    const std::string code = std::to_string(answer.status);
    switch (answer.status) {
    case 403:
        throw SyncError("Le serveur refuse l'accès (403) : ce compte n'a pas le droit de lire ou "
                        "d'écrire à cette adresse (" +
                        what + ")");
    case 404:
    case 410:
        throw SyncError("Introuvable sur le serveur (" + code + ") : " + what);
    case 405:
        throw SyncError("Le serveur ne permet pas cette opération à cette adresse (405) : " + what);
    case 413:
        throw SyncError("Le serveur refuse une requête trop grande (413) : " + what);
    case 507:
        throw SyncError("Le serveur manque de place (507) : " + what);
    default:
        if (answer.status >= 500)
            throw SyncError("Erreur du serveur (" + code + ") : " + what);
        throw SyncError("Réponse inattendue du serveur (" + code + ") : " + what);
    }
}

void CardDavClient::setAddressBook(const std::string& url) {
    std::string ignoredUser;
    book_ = StartUrl(url, ignoredUser);
    book_.setPath(QString::fromStdString(AsFolder(book_.path().toStdString())));
}

// Empty until a book is set or found; unlike book(), this never discovers.
std::string CardDavClient::addressBook() const {
    return book_.isEmpty() ? std::string() : UrlText(book_);
}

const QUrl& CardDavClient::book() {
    if (!book_.isEmpty())
        return book_;
    // discover() itself sets book_ when the options' URL is an address book, so book_ is checked
    // again before choosing among the books found.
    const Discovery found = discover();
    if (book_.isEmpty()) {
        if (found.addressBooks.empty())
            throw SyncError("Aucun carnet d'adresses sur ce compte (" + found.homeUrl +
                            ") : créez-en un.");
        // Several books are never chosen between: the error names each by its display name, or by
        // its URL where it has none.
        if (found.addressBooks.size() > 1) {
            std::string names;
            for (const AddressBookInfo& info : found.addressBooks)
                names += (names.empty() ? "" : ", ") +
                         (info.displayName.empty() ? info.url : info.displayName);
            throw SyncError("Plusieurs carnets d'adresses sur ce compte (" + names +
                            ") : choisissez-en un.");
        }
        setAddressBook(found.addressBooks.front().url);
    }
    return book_;
}

std::string CardDavClient::addressBookPath() const {
    // Finding the address book is a lazy part of the client's state, not a change the caller
    // sees.
    const QUrl& url = const_cast<CardDavClient*>(this)->book();
    // The book's encoded path is made canonical the same way as card hrefs, so comparisons with
    // them by IsInside and by equality line up.
    return AsFolder(*CanonicalHref(url, url.path(QUrl::FullyEncoded).toStdString()));
}

std::string CardDavClient::cardUrlPath(const std::string& href) const {
    const std::string folder = addressBookPath();
    // Each write, delete and fetch passes here, so a href outside the book's folder is refused
    // before any request is sent; the error quotes at most 200 characters of it.
    const auto path = CanonicalHref(book_, href);
    if (!path || !IsInside(folder, *path))
        throw SyncError("Adresse de fiche hors du carnet d'adresses refusée : « " +
                        href.substr(0, 200) + " »");
    return *path;
}

void CardDavClient::checkCardSize(const std::string& href, std::size_t size) const {
    // The limit is shown in Ko by a shift of 10: the default 1 << 20 bytes reads as 1024 Ko.
    if (size > options_.maxCardBytes)
        throw SyncError("Fiche trop grande (plus de " +
                        std::to_string(options_.maxCardBytes >> 10) + " Ko) refusée : " + href);
}

WriteResult CardDavClient::put(const std::string& href, const QByteArray& condition,
                               const QByteArray& conditionValue, const std::string& text) {
    // The size is checked before sending, so a card over the limit is never put.
    checkCardSize(href, text.size());
    const HttpRequest request{"PUT",
                              WithPath(book(), cardUrlPath(href)),
                              {{condition, conditionValue}, {"Content-Type", kCardType}},
                              QByteArray::fromStdString(text)};
    const HttpAnswer answer = send(request);
    // A 412 is a result, not an error: a card already exists at the href (create) or no longer
    // matches the ETag given (update), and the caller gets PreconditionFailed with no ETag.
    if (answer.status == 412)
        return {WriteResult::Status::PreconditionFailed, {}};
    if (answer.status != 200 && answer.status != 201 && answer.status != 204)
        failOn(request, answer);
    // The new ETag is read from the answer's header, as the server sent it.
    return {WriteResult::Status::Done, answer.header("ETag").toStdString()};
}

WriteResult CardDavClient::create(const std::string& href, const std::string& text) {
    // If-None-Match: * makes the server answer 412 when any card is already at the href.
    return put(href, "If-None-Match", "*", text);
}

WriteResult CardDavClient::update(const std::string& href, const std::string& etag,
                                  const std::string& text) {
    // Without a known ETag the card must at least still be there.
    return put(href, "If-Match", etag.empty() ? QByteArray("*") : QByteArray::fromStdString(etag),
               text);
}

WriteResult CardDavClient::remove(const std::string& href, const std::string& etag) {
    const HttpRequest request{
        "DELETE",
        WithPath(book(), cardUrlPath(href)),
        {{"If-Match", etag.empty() ? QByteArray("*") : QByteArray::fromStdString(etag)}},
        {}};
    const HttpAnswer answer = send(request);
    if (answer.status == 412)
        return {WriteResult::Status::PreconditionFailed, {}};
    // A card already gone counts as removed, since the end state is the one asked for.
    if (answer.status == 404 || answer.status == 410)
        return {WriteResult::Status::Done, {}};
    if (answer.status != 200 && answer.status != 202 && answer.status != 204)
        failOn(request, answer);
    return {WriteResult::Status::Done, {}};
}

std::optional<RemoteCard> CardDavClient::fetch(const std::string& href) {
    const std::string path = cardUrlPath(href);
    const HttpRequest request{"GET", WithPath(book(), path), {{"Accept", "text/vcard"}}, {}};
    const HttpAnswer answer = send(request);
    // A missing card is no failure here but an empty result.
    if (answer.status == 404 || answer.status == 410)
        return std::nullopt;
    if (answer.status != 200)
        failOn(request, answer);
    // Checked against the card's canonical path once the body has arrived; the path returned is
    // that canonical one, not the href as given.
    checkCardSize(path, static_cast<std::size_t>(answer.body.size()));
    return RemoteCard{path, answer.header("ETag").toStdString(), answer.body.toStdString()};
}

} // namespace kalepo::sync
