#pragma once
// The WebDAV/CardDAV XML the client speaks: the bodies of its requests, and the reading of a
// server's multistatus answers (namespaces DAV: and urn:ietf:params:xml:ns:carddav).
//
// Everything a server sends is data: an answer with a DTD is refused outright (no entity of any
// kind gets a chance to expand), a malformed or cut answer is an XmlError that says where, and
// the reader never recurses on the document's depth, so a hostile nesting cannot exhaust the
// stack.

#include <QByteArray>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kalepo::sync::davxml {

inline constexpr const char* kDav = "DAV:";
inline constexpr const char* kCardDav = "urn:ietf:params:xml:ns:carddav";

// An answer that is not the XML it should be. The text is French, without the request's address
// (the client adds it).
class XmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One <response> of a multistatus: the properties found (those of a propstat with a 2xx status;
// a property the server says it lacks is simply absent).
struct DavResponse {
    std::string href; // as sent, trimmed
    int status = 0;   // the response's own status (a removed member: 404; a cut listing: 507)
    std::optional<std::string> etag;
    std::optional<std::string> addressData; // the card, as sent
    std::optional<std::string> displayName;
    bool isCollection = false;
    bool isAddressBook = false;
    std::vector<std::string> currentUserPrincipal; // hrefs
    std::vector<std::string> addressBookHomeSet;   // hrefs
};

struct Multistatus {
    std::vector<DavResponse> responses;
    std::optional<std::string> syncToken;
};

// Reads a 207 answer. Throws XmlError.
Multistatus ParseMultistatus(const QByteArray& bytes);

// The preconditions a DAV:error body names ("DAV:valid-sync-token", "DAV:supported-report"...),
// namespace URI and local name joined; nothing when the body is not such an error.
std::vector<std::string> ParseErrorConditions(const QByteArray& bytes);

// "HTTP/1.1 404 Not Found" -> 404; 0 when it is not a status line.
int ParseStatusLine(const std::string& line);

// Request bodies.
QByteArray DiscoveryPropfind(); // resourcetype, displayname, current-user-principal, home set
QByteArray HomeSetPropfind();   // addressbook-home-set
QByteArray ListingPropfind();   // resourcetype, displayname (the home's address books)
QByteArray EtagPropfind();      // getetag, resourcetype (the cards of an address book)
QByteArray SyncCollectionReport(const std::string& token, bool withAddressData);
QByteArray AddressBookMultiget(const std::vector<std::string>& hrefs);
QByteArray MakeAddressBook(const std::string& displayName);

} // namespace kalepo::sync::davxml
