#pragma once
// A CardDAV address book (RFC 6352) as the sync rules see a server: discovery of the user's
// address books (RFC 6764), making one (RFC 5689), changes since a sync token (RFC 6578, with a
// listing of ETags and addressbook-multiget where the server has no sync report), and writes
// guarded by ETags.
//
// Calls are synchronous (see http_session.h): make and use a client in one thread, which needs a
// QCoreApplication to exist. Every call may throw SyncError, with a French text that never holds
// the password; AuthenticationRefused and CertificateRefused (carddav_errors.h) are the two a
// caller may answer. Hrefs in and out are paths in one canonical encoding (carddav_href.h).

#include "sync/carddav_errors.h"
#include "sync/http_session.h"
#include "sync/sync_types.h"

#include <QUrl>

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kalepo::sync {

struct CardDavOptions {
    std::string url; // a server, a principal, an address-book home or an address book itself
    std::string user;
    std::string password;    // held in memory only
    std::string addressBook; // the address book's URL once found or made (the account keeps it)
    std::string trustedCertificateSha256; // the one certificate trusted beyond the system's store
    std::chrono::milliseconds silenceTimeout{30'000};  // nothing received for this long: failure
    std::chrono::milliseconds requestTimeout{600'000}; // one request all in all
    // Off: changes are always found by a listing of ETags, as with a server without the
    // sync-collection report.
    bool useSyncCollection = true;
    std::size_t multigetBatch = 100;
    std::size_t maxCardBytes = std::size_t{1} << 20;
    std::size_t maxAnswerBytes = std::size_t{64} << 20;

    static CardDavOptions ForAccount(const Account& account, std::string password);
};

struct AddressBookInfo {
    std::string url;
    std::string displayName; // empty when the server gives none
};

struct Discovery {
    std::string homeUrl; // where new address books are made; empty when the URL was a book
    std::vector<AddressBookInfo> addressBooks;
};

class CardDavClient : public CardServer {
public:
    explicit CardDavClient(CardDavOptions options);
    ~CardDavClient() override;
    CardDavClient(const CardDavClient&) = delete;
    CardDavClient& operator=(const CardDavClient&) = delete;

    // The address books the options' URL leads to. A URL that is itself an address book is the
    // only one found, and becomes the client's address book.
    Discovery discover();
    // A new address book under the user's home, named `displayName`; it becomes the client's
    // address book. Returns its URL.
    std::string createAddressBook(const std::string& displayName);

    // The address book the CardServer calls work on. Before one is set, the first such call
    // discovers: a single address book found is taken, several or none is an error.
    void setAddressBook(const std::string& url);
    std::string addressBook() const;

    RemoteChanges changesSince(const std::string& token,
                               const std::map<std::string, std::string>& known) override;
    WriteResult create(const std::string& href, const std::string& text) override;
    WriteResult update(const std::string& href, const std::string& etag,
                       const std::string& text) override;
    WriteResult remove(const std::string& href, const std::string& etag) override;
    std::optional<RemoteCard> fetch(const std::string& href) override;
    std::string addressBookPath() const override;

    // Every request sent to a server so far, redirects included.
    std::size_t requestCount() const;

private:
    const QUrl& book();
    std::string cardUrlPath(const std::string& href) const;
    HttpAnswer send(HttpRequest request);
    [[noreturn]] void failOn(const HttpRequest& request, const HttpAnswer& answer) const;

    std::optional<QUrl> homeFrom(const QUrl& url, bool quiet);
    std::optional<QUrl> homeOfPrincipal(const QUrl& principal);
    std::vector<AddressBookInfo> booksIn(const QUrl& home);

    std::optional<RemoteChanges> syncCollection(const std::string& token,
                                                const std::map<std::string, std::string>& known);
    RemoteChanges etagListing(const std::map<std::string, std::string>& known);
    void fetchCards(const std::vector<std::string>& hrefs, RemoteChanges& into, bool full);
    void checkCardSize(const std::string& href, std::size_t size) const;
    WriteResult put(const std::string& href, const QByteArray& condition,
                    const QByteArray& conditionValue, const std::string& text);

    CardDavOptions options_;
    QUrl start_;           // the options' URL, without user info
    QUrl book_;            // empty until known
    QUrl home_;            // empty until known
    std::string bookName_; // the display name of an address book the options' URL named
    std::unique_ptr<HttpSession> http_;
};

} // namespace kalepo::sync
