// What changed on the server: sync-collection (RFC 6578) from the stored token, or a listing of
// ETags where the server has none, and the changed cards by addressbook-multiget in batches.
#include "sync/carddav_client.h"

#include "sync/carddav_href.h"
#include "sync/carddav_requests.h"
#include "sync/http_url_policy.h"

#include <algorithm>
#include <set>

namespace kalepo::sync {

using namespace carddav;

namespace {

// A server that keeps cutting its list of changes short is not followed for ever.
constexpr int kMaxSyncRounds = 1000;

bool Has(const std::vector<std::string>& conditions, const std::string& condition) {
    return std::find(conditions.begin(), conditions.end(), condition) != conditions.end();
}

// A server without the sync-collection report says so in one of these ways.
bool LacksSyncReport(int status, const std::vector<std::string>& conditions) {
    return status == 400 || status == 405 || status == 415 || status == 501 ||
           ((status == 403 || status == 409) && Has(conditions, "DAV:supported-report"));
}

} // namespace

RemoteChanges CardDavClient::changesSince(const std::string& token,
                                          const std::map<std::string, std::string>& known) {
    std::map<std::string, std::string> canonicalKnown;
    for (const auto& [href, etag] : known) {
        if (const auto path = CanonicalHref(book(), href))
            canonicalKnown[*path] = etag;
    }
    if (options_.useSyncCollection) {
        if (auto changes = syncCollection(token, canonicalKnown))
            return std::move(*changes);
    }
    return etagListing(canonicalKnown);
}

std::optional<RemoteChanges>
CardDavClient::syncCollection(const std::string& token,
                              const std::map<std::string, std::string>& known) {
    struct Seen {
        bool deleted = false;
        std::string etag;
        std::optional<std::string> text;
    };
    const std::string folder = addressBookPath();
    std::string current = token;
    bool full = token.empty();
    bool restarted = false;
    // Cards come with the list when few are expected to differ: after a token, or when nothing
    // is known yet; a full listing of known cards asks for the changed ones only.
    bool withCards = !full || known.empty();
    std::map<std::string, Seen> seen;
    for (int round = 0;; ++round) {
        if (round >= kMaxSyncRounds)
            throw SyncError("Le serveur coupe sans fin sa liste des changements : " +
                            ShownUrl(book_));
        const HttpRequest request{"REPORT",
                                  book_,
                                  {{"Depth", "0"}, {"Content-Type", kXmlType}},
                                  davxml::SyncCollectionReport(current, withCards)};
        HttpAnswer answer;
        try {
            answer = send(request);
        } catch (const AnswerTooLarge&) {
            // Too many cards for one answer (photos add up): the list alone, then the cards in
            // batches.
            if (!withCards)
                throw;
            withCards = false;
            --round;
            continue;
        }
        if (answer.status != 207) {
            const auto conditions = davxml::ParseErrorConditions(answer.body);
            // A token the server no longer honours means a full listing: nothing is lost, the
            // rules compare everything.
            const bool tokenRefused =
                !current.empty() &&
                (answer.status == 412 || ((answer.status == 403 || answer.status == 409) &&
                                          Has(conditions, "DAV:valid-sync-token")));
            if (tokenRefused && !restarted) {
                restarted = true;
                full = true;
                withCards = known.empty();
                current.clear();
                seen.clear();
                continue;
            }
            if (round == 0 && LacksSyncReport(answer.status, conditions))
                return std::nullopt;
            failOn(request, answer);
        }
        const davxml::Multistatus status = Parse(request, answer);
        bool truncated = false;
        for (const davxml::DavResponse& response : status.responses) {
            const auto path = CanonicalHref(answer.url, response.href);
            if (!path)
                continue;
            if (AsFolder(*path) == folder) {
                truncated = truncated || response.status == 507;
                continue;
            }
            if (!IsInside(folder, *path))
                continue;
            if (response.status == 404 || response.status == 410) {
                seen[*path] = Seen{true, {}, {}};
                continue;
            }
            if ((response.status != 0 && (response.status < 200 || response.status > 299)) ||
                response.isCollection)
                continue;
            seen[*path] = Seen{false, response.etag.value_or(""), response.addressData};
        }
        const std::string next = status.syncToken.value_or("");
        if (truncated && (next.empty() || next == current))
            throw SyncError("Le serveur coupe sa liste des changements sans donner de quoi la "
                            "poursuivre : " +
                            ShownUrl(book_));
        current = next;
        if (!truncated)
            break;
    }

    RemoteChanges changes;
    changes.full = full;
    changes.newToken = current;
    std::vector<std::string> withoutText;
    for (auto& [path, card] : seen) {
        if (card.deleted) {
            if (!full)
                changes.deleted.push_back(path);
            continue;
        }
        const auto knownCard = known.find(path);
        if (knownCard != known.end() && !card.etag.empty() && knownCard->second == card.etag) {
            // The version the state holds (often the client's own write, reported back).
            if (full)
                changes.unchanged.push_back(path);
            continue;
        }
        if (card.text) {
            checkCardSize(path, card.text->size());
            changes.changed.push_back({path, card.etag, std::move(*card.text)});
        } else {
            withoutText.push_back(path);
        }
    }
    fetchCards(withoutText, changes, full);
    return changes;
}

RemoteChanges CardDavClient::etagListing(const std::map<std::string, std::string>& known) {
    const std::string folder = addressBookPath();
    const HttpRequest request = Propfind(book_, "1", davxml::EtagPropfind());
    const HttpAnswer answer = send(request);
    if (answer.status != 207)
        failOn(request, answer);
    RemoteChanges changes;
    changes.full = true;
    std::vector<std::string> differing;
    for (const davxml::DavResponse& response : Parse(request, answer).responses) {
        const auto path = CanonicalHref(answer.url, response.href);
        if (!path || !IsInside(folder, *path) || AsFolder(*path) == folder ||
            response.isCollection || (response.status != 0 && response.status != 200))
            continue;
        const auto knownCard = known.find(*path);
        if (knownCard != known.end() && response.etag && !response.etag->empty() &&
            knownCard->second == *response.etag)
            changes.unchanged.push_back(*path);
        else
            differing.push_back(*path);
    }
    fetchCards(differing, changes, true);
    return changes;
}

// The cards at `hrefs`, by addressbook-multiget in batches. A card gone meanwhile is deleted
// (implied in a full listing); a card the server leaves out is a failure, never taken for a
// deletion.
void CardDavClient::fetchCards(const std::vector<std::string>& hrefs, RemoteChanges& into,
                               bool full) {
    const std::size_t batch = std::max<std::size_t>(1, options_.multigetBatch);
    const std::string folder = addressBookPath();
    for (std::size_t first = 0; first < hrefs.size(); first += batch) {
        const std::vector<std::string> asked(
            hrefs.begin() + static_cast<std::ptrdiff_t>(first),
            hrefs.begin() + static_cast<std::ptrdiff_t>(std::min(hrefs.size(), first + batch)));
        const HttpRequest request{"REPORT",
                                  book_,
                                  {{"Depth", "1"}, {"Content-Type", kXmlType}},
                                  davxml::AddressBookMultiget(asked)};
        const HttpAnswer answer = send(request);
        if (answer.status != 207)
            failOn(request, answer);
        const std::set<std::string> wanted(asked.begin(), asked.end());
        std::set<std::string> answered;
        for (const davxml::DavResponse& response : Parse(request, answer).responses) {
            const auto path = CanonicalHref(answer.url, response.href);
            if (!path || !IsInside(folder, *path) || !wanted.count(*path))
                continue;
            if (response.status == 404 || response.status == 410) {
                if (!full)
                    into.deleted.push_back(*path);
                answered.insert(*path);
                continue;
            }
            if (!response.addressData)
                continue;
            checkCardSize(*path, response.addressData->size());
            into.changed.push_back({*path, response.etag.value_or(""), *response.addressData});
            answered.insert(*path);
        }
        for (const std::string& href : asked) {
            if (!answered.count(href))
                throw SyncError("Le serveur n'a pas envoyé la fiche " + href +
                                " demandée (REPORT addressbook-multiget " + ShownUrl(book_) + ")");
        }
    }
}

} // namespace kalepo::sync
