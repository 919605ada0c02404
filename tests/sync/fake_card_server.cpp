/*
 * An in-memory CardDAV-like address book for sync tests. Each stored card gets a fresh quoted ETag
 * from one counter, and each href written or deleted is appended to a change log whose length
 * becomes the sync token. Client calls first count a request, which may throw once failAtRequest
 * is reached. Writes then run the one-shot hook, check the ETag precondition and store. The Phone
 * calls change cards without counting requests, and ServerRewrite reformats client-written cards
 * when rewriteCards is set.
 */
#include "tests/sync/fake_card_server.h"

#include "tests/sync/sync_test_support.h"

#include <algorithm>
#include <set>

namespace kalepo::sync::testing {

namespace {

// The property name is the text before the first ';' or ':', with any group prefix up to the last
// '.' dropped; e.g. "item1.EMAIL;TYPE=home:x" gives "EMAIL".
std::string NameOf(const std::string& line) {
    std::string name = line.substr(0, line.find_first_of(";:"));
    if (const auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(0, dot + 1);
    return name;
}

} // namespace

// The last VERSION line is kept, or VERSION:3.0 if there is none, and the REV seconds are revision
// mod 60, e.g. revision 75 gives seconds 15.
std::string ServerRewrite(const std::string& text, std::size_t revision) {
    std::vector<std::string> lines = Unfolded(text);
    std::vector<std::string> body;
    std::string version = "VERSION:3.0";
    for (const std::string& line : lines) {
        const std::string name = NameOf(line);
        if (name == "BEGIN" || name == "END" || name == "PRODID" || name == "REV")
            continue;
        if (name == "VERSION")
            version = line;
        else
            body.push_back(line);
    }
    body.push_back("PRODID:-//Fake//Server//EN");
    body.push_back("REV:2024-01-01T00:00:" + std::to_string(revision % 60) + "Z");
    // stable_sort compares names only, so lines of the same name, such as two EMAIL lines, keep
    // their input order.
    std::stable_sort(body.begin(), body.end(), [](const std::string& a, const std::string& b) {
        return NameOf(a) < NameOf(b);
    });
    std::string out = "BEGIN:VCARD\n" + version + "\n";
    for (const std::string& line : body) {
        // Folded at 60 octets, never inside a UTF-8 sequence.
        std::size_t at = 0;
        bool first = true;
        while (at < line.size()) {
            // The first piece takes up to 60 bytes and each continuation 59, so that with its
            // leading space it is 60 as well.
            std::size_t take = std::min<std::size_t>(first ? 60 : 59, line.size() - at);
            // The cut steps back while the byte at it is a UTF-8 continuation byte (10xxxxxx);
            // e.g. a two-byte é at bytes 59 and 60 moves the cut to 59, and the é starts the next
            // line.
            while (at + take < line.size() &&
                   (static_cast<unsigned char>(line[at + take]) & 0xC0) == 0x80)
                --take;
            out += (first ? "" : " ") + line.substr(at, take) + "\n";
            at += take;
            first = false;
        }
    }
    out += "END:VCARD\n";
    return out;
}

FakeCardServer::FakeCardServer(std::string bookPath) : bookPath_(std::move(bookPath)) {}

// The request is counted before the check, so with failAtRequest 3 the third call and every later
// one throw.
void FakeCardServer::Request() {
    ++requests_;
    if (failAtRequest != 0 && requests_ >= failAtRequest)
        throw SyncError("Le serveur ne répond plus");
}

void FakeCardServer::BeforeWrite() {
    // The hook is moved out and cleared before it runs, so it fires once and may set a new hook
    // for the following write. It runs before the precondition check, so its change decides the
    // outcome.
    if (beforeNextWrite) {
        auto hook = std::move(beforeNextWrite);
        beforeNextWrite = nullptr;
        hook(*this);
    }
}

void FakeCardServer::Log(const std::string& href) {
    log_.push_back(href);
}

void FakeCardServer::Store(const std::string& href, std::string text, bool fromClient) {
    // Every store, from the client or the phone, bumps the counter, so ETags go "e1", "e2" and
    // never repeat; the same number seeds a rewritten card's REV.
    ++etagCounter_;
    if (fromClient && rewriteCards)
        text = ServerRewrite(text, etagCounter_);
    cards_[href] = {"\"e" + std::to_string(etagCounter_) + "\"", std::move(text)};
    Log(href);
}

// A token is "t" plus the log length when it was handed out. A usable token returns each href
// logged since then: as deleted if it is no longer stored, otherwise as changed with its current
// ETag and text.
RemoteChanges FakeCardServer::changesSince(const std::string& token,
                                           const std::map<std::string, std::string>& known) {
    Request();
    RemoteChanges changes;
    changes.newToken = "t" + std::to_string(log_.size());
    std::size_t since = 0;
    // A full listing is forced by refuseTokens or by anything that is not "t" followed by digits
    // at most the log length. stoull is reached only once every character after the 't' is a
    // digit.
    const bool usable =
        !refuseTokens && token.size() > 1 && token[0] == 't' &&
        std::all_of(token.begin() + 1, token.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        std::stoull(token.substr(1)) <= log_.size();
    if (!usable) {
        changes.full = true;
        // In a full listing, a card whose ETag equals the caller's known one is reported unchanged
        // without its text. Known hrefs absent from the server are not reported as deleted.
        for (const auto& [href, card] : cards_) {
            const auto there = known.find(href);
            if (there != known.end() && there->second == card.etag)
                changes.unchanged.push_back(href);
            else
                changes.changed.push_back({href, card.etag, card.text});
        }
        return changes;
    }
    since = std::stoull(token.substr(1));
    // The set drops repeats and sorts; e.g. log a, b, a with token t1 yields a and b, once each.
    std::set<std::string> touched(log_.begin() + static_cast<std::ptrdiff_t>(since), log_.end());
    for (const std::string& href : touched) {
        const auto card = cards_.find(href);
        if (card == cards_.end())
            changes.deleted.push_back(href);
        else
            changes.changed.push_back({href, card->second.etag, card->second.text});
    }
    return changes;
}

WriteResult FakeCardServer::create(const std::string& href, const std::string& text) {
    Request();
    BeforeWrite();
    // An existing href is refused with 412 rather than overwritten, so a retried create whose
    // first answer was lost fails its precondition.
    if (cards_.contains(href))
        return {WriteResult::Status::PreconditionFailed, {}};
    ++writes_;
    Store(href, text, true);
    // The new ETag is returned only with sendEtags set and no rewrite; otherwise the caller gets
    // an empty string.
    return {WriteResult::Status::Done,
            sendEtags && !rewriteCards ? cards_[href].etag : std::string()};
}

WriteResult FakeCardServer::update(const std::string& href, const std::string& etag,
                                   const std::string& text) {
    Request();
    BeforeWrite();
    const auto card = cards_.find(href);
    if (card == cards_.end() || card->second.etag != etag)
        return {WriteResult::Status::PreconditionFailed, {}};
    ++writes_;
    Store(href, text, true);
    return {WriteResult::Status::Done,
            sendEtags && !rewriteCards ? cards_[href].etag : std::string()};
}

WriteResult FakeCardServer::remove(const std::string& href, const std::string& etag) {
    Request();
    BeforeWrite();
    const auto card = cards_.find(href);
    // An absent card gets the same default result as a successful delete, and no write is counted.
    if (card == cards_.end())
        return {};
    if (card->second.etag != etag)
        return {WriteResult::Status::PreconditionFailed, {}};
    ++writes_;
    cards_.erase(card);
    Log(href);
    return {};
}

std::optional<RemoteCard> FakeCardServer::fetch(const std::string& href) {
    Request();
    const auto card = cards_.find(href);
    if (card == cards_.end())
        return std::nullopt;
    return RemoteCard{href, card->second.etag, card->second.text};
}

// Gets a new ETag and a log entry like a client write, but is never rewritten and counts no
// request or write.
void FakeCardServer::PhonePut(const std::string& href, const std::string& text) {
    Store(href, text, false);
}

void FakeCardServer::PhoneErase(const std::string& href) {
    if (cards_.erase(href) > 0)
        Log(href);
}

void FakeCardServer::PhoneEdit(const std::string& href,
                               const std::function<std::string(std::string)>& edit) {
    // at throws std::out_of_range for an href that is not stored.
    PhonePut(href, edit(cards_.at(href).text));
}

std::optional<std::string> FakeCardServer::Text(const std::string& href) const {
    const auto card = cards_.find(href);
    if (card == cards_.end())
        return std::nullopt;
    return card->second.text;
}

// The hrefs come out in the map's sorted order.
std::vector<std::string> FakeCardServer::Hrefs() const {
    std::vector<std::string> hrefs;
    for (const auto& [href, card] : cards_)
        hrefs.push_back(href);
    return hrefs;
}

} // namespace kalepo::sync::testing
