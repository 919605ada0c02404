#pragma once
// What a two-way sync between a directory and a CardDAV address book speaks of: an entry's
// content as a sync compares it, its place in the tree, the sync state kept beside the pair, and
// the server as the rules see it (an interface: the rules and their tests need no network).

#include "directory/directory_tree.h"

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kalepo::sync {

inline constexpr std::size_t kFieldCount = 8;

// What a sync compares of an entry: its title and its eight fields, as stored (Windows-1252
// bytes), the fields in the record's order (TelPrive, TelPro, TelFax, TelMobile, Mail, Web,
// Adresse, Notes).
struct EntryContent {
    std::string title;
    std::array<std::string, kFieldCount> fields;
    bool operator==(const EntryContent&) const = default;
};

// Where an entry stands: its parent by UID (empty at the top level) and its rank among its
// siblings, from 0.
struct Place {
    std::string parentUid;
    std::size_t order = 0;
    bool operator==(const Place&) const = default;
};

// One entry as last synced: the same on both sides at that time.
struct SyncedEntry {
    std::string uid;                    // minted once, kept through renames and moves
    std::string href;                   // the card's path on the server ("/user/book/x.vcf")
    std::string etag;                   // as the server sent it, quotes included
    Place place;                        // as last synced
    std::vector<std::string> titlePath; // the titles from the top down to the entry itself
    EntryContent content;               // as last synced
};

// The address book a directory syncs with. Never the password.
struct Account {
    std::string url;                      // as the user gave it: a server or an address book
    std::string user;
    std::string addressBook;              // the address book's own URL, once found or made
    std::string trustedCertificateSha256; // lower-case hex; empty: only the system's store
    bool operator==(const Account&) const = default;
};

struct SyncState {
    Account account;
    std::string syncToken; // the server's sync-collection token; empty: none yet
    std::vector<SyncedEntry> entries;
};

// A card on the server.
struct RemoteCard {
    std::string href;
    std::string etag;
    std::string text; // the vCard (3.0 or 4.0) as the server sent it
};

// What changed on the server since the state's token.
struct RemoteChanges {
    // A full listing (no token, a token refused, a server without sync-collection): `changed`
    // then holds every card whose ETag differs from the state's, `unchanged` the hrefs of the
    // others, and a card of the state in neither was deleted.
    bool full = false;
    std::vector<RemoteCard> changed;   // new or changed, with their text
    std::vector<std::string> deleted;  // hrefs, when not full
    std::vector<std::string> unchanged; // hrefs, when full
    std::string newToken;
};

// What a write to the server gave.
struct WriteResult {
    enum class Status { Done, PreconditionFailed };
    Status status = Status::Done;
    std::string etag; // the card's new ETag when the server sent one (may be empty)
};

// Any failure of a sync that stops it: the text is French, for the status bar, the error box or
// standard error, and never holds the password.
class SyncError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The server, as the rules use it. The CardDAV client implements it over HTTP; tests implement
// it in memory. Every call may throw SyncError.
class CardServer {
public:
    virtual ~CardServer() = default;
    // `known`: href -> ETag of the cards in the state, for a full listing's comparison.
    virtual RemoteChanges changesSince(const std::string& token,
                                       const std::map<std::string, std::string>& known) = 0;
    // A new card at `href` (If-None-Match: *): PreconditionFailed when something is there.
    virtual WriteResult create(const std::string& href, const std::string& text) = 0;
    // A change of the card at `href` (If-Match: etag): PreconditionFailed when it changed.
    virtual WriteResult update(const std::string& href, const std::string& etag,
                               const std::string& text) = 0;
    // Deletes the card (If-Match: etag): PreconditionFailed when it changed; a card already
    // gone is Done.
    virtual WriteResult remove(const std::string& href, const std::string& etag) = 0;
    // The card as it is now, or nothing when it is gone (after a PreconditionFailed).
    virtual std::optional<RemoteCard> fetch(const std::string& href) = 0;
    // The address book's own path ("/user/book/"), under which new cards' hrefs are made.
    virtual std::string addressBookPath() const = 0;
};

} // namespace kalepo::sync
