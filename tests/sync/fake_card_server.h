#pragma once
// An address book in memory that behaves as CardDAV servers do where it matters to a sync: every
// write gives the card a new ETag, a write against a stale ETag is refused (412), a token may be
// refused (a full listing then), cards may be written back the server's own way (properties
// re-sorted, lines folded elsewhere, PRODID and REV added), and the server may go away at a
// given request, as a killed run or a lost connection would end it.

#include "sync/sync_types.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kalepo::sync::testing {

class FakeCardServer : public CardServer {
public:
    explicit FakeCardServer(std::string bookPath = "/dav/alice/contacts/");

    // CardServer. Each call counts as one request; see failAtRequest.
    RemoteChanges changesSince(const std::string& token,
                               const std::map<std::string, std::string>& known) override;
    WriteResult create(const std::string& href, const std::string& text) override;
    WriteResult update(const std::string& href, const std::string& etag,
                       const std::string& text) override;
    WriteResult remove(const std::string& href, const std::string& etag) override;
    std::optional<RemoteCard> fetch(const std::string& href) override;
    std::string addressBookPath() const override { return bookPath_; }

    // What another client (a phone) does, without requests of ours.
    void PhonePut(const std::string& href, const std::string& text);
    void PhoneErase(const std::string& href);
    // The phone's edit of a card: `edit` gets its text and gives the new one.
    void PhoneEdit(const std::string& href, const std::function<std::string(std::string)>& edit);

    std::optional<std::string> Text(const std::string& href) const;
    std::vector<std::string> Hrefs() const;
    std::size_t CardCount() const { return cards_.size(); }

    // Behaviour.
    bool rewriteCards = false; // cards written by a client are stored the server's own way
    bool refuseTokens = false; // every token is refused: full listings only
    bool sendEtags = true;     // a write answers with the new ETag (never for a rewritten card)
    // The request (counted from 1) at which the server is gone: that request and all after it
    // throw SyncError. 0: never.
    std::size_t failAtRequest = 0;
    // Called once before the next write request is answered, as a phone's change that slips in
    // between a sync's reading and its writing.
    std::function<void(FakeCardServer&)> beforeNextWrite;

    std::size_t requests() const { return requests_; }
    std::size_t writes() const { return writes_; }

private:
    struct Card {
        std::string etag;
        std::string text;
    };
    void Request();
    void BeforeWrite();
    void Store(const std::string& href, std::string text, bool fromClient);
    void Log(const std::string& href);

    std::string bookPath_;
    std::map<std::string, Card> cards_;
    // The change log: for each sequence number, the href changed or deleted then.
    std::vector<std::string> log_;
    std::size_t etagCounter_ = 0;
    std::size_t requests_ = 0;
    std::size_t writes_ = 0;
};

// A card's text the way a server such as Radicale writes it back: properties in its own order
// (BEGIN and VERSION first, END last, the others sorted by name), lines unfolded and folded again
// at 60 octets, LF line ends, PRODID and REV set.
std::string ServerRewrite(const std::string& text, std::size_t revision);

} // namespace kalepo::sync::testing
