// The client's side of sync-collection and multiget against scripted servers, for what Radicale
// never does on demand: listings cut short (507), tokens refused in every way servers refuse
// them, no sync report at all, and answers that are broken, incomplete or out of bounds.
#include "sync/carddav_client.h"

#include "tests/sync/carddav_scripted_server.h"

#include <gtest/gtest.h>

namespace kalepo::sync {
namespace {

using testing::Multistatus;
using testing::ScriptedReply;
using testing::ScriptedRequest;
using testing::ScriptedServer;

constexpr const char* kBook = "/alice/book/";

std::string Card(const std::string& name) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + name + "\r\nFN:" + name + "\r\nEND:VCARD\r\n";
}

// The card as it reads back from XML, where every line end is a line feed.
std::string InXml(std::string card) {
    std::string lf;
    for (const char c : card) {
        if (c != '\r')
            lf += c;
    }
    return lf;
}

// A member with its ETag, and its card when `withCard`.
std::string Member(const std::string& name, const std::string& etag, bool withCard) {
    return "<d:response><d:href>/alice/book/" + name + ".vcf</d:href><d:propstat><d:prop>" +
           "<d:getetag>\"" + etag + "\"</d:getetag>" +
           (withCard ? "<card:address-data>" + Card(name) + "</card:address-data>" : "") +
           "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

std::string Gone(const std::string& name) {
    return "<d:response><d:href>/alice/book/" + name +
           ".vcf</d:href><d:status>HTTP/1.1 404 Not Found</d:status></d:response>";
}

std::string Token(const std::string& token) {
    return "<d:sync-token>" + token + "</d:sync-token>";
}

const std::string kCut = "<d:response><d:href>/alice/book/</d:href><d:status>HTTP/1.1 507 "
                         "Insufficient Storage</d:status></d:response>";

bool IsSync(const ScriptedRequest& request) {
    return request.method == "REPORT" && request.body.contains("sync-collection");
}
bool IsMultiget(const ScriptedRequest& request) {
    return request.method == "REPORT" && request.body.contains("addressbook-multiget");
}
bool Asks(const ScriptedRequest& request, const std::string& token) {
    return request.body.contains(QByteArray::fromStdString("sync-token>" + token + "<"));
}

bool AsksFromScratch(const ScriptedRequest& request) {
    return request.body.contains("<d:sync-token></d:sync-token>") ||
           request.body.contains("<d:sync-token/>");
}

// The cards a multiget asks for, each with its card, ETag "m-NAME".
ScriptedReply AnswerMultiget(const ScriptedRequest& request) {
    std::string inner;
    for (const std::string name : {"a", "b", "c", "d", "e"}) {
        if (request.body.contains(QByteArray::fromStdString("/alice/book/" + name + ".vcf")))
            inner += Member(name, "m-" + name, true);
    }
    return ScriptedReply::Xml(207, Multistatus(inner));
}

CardDavOptions OptionsFor(const ScriptedServer& server) {
    CardDavOptions options;
    options.url = server.url(kBook);
    options.addressBook = server.url(kBook);
    options.user = "alice";
    options.password = "secret";
    options.silenceTimeout = std::chrono::seconds(10);
    return options;
}

std::vector<std::string> Hrefs(const std::vector<RemoteCard>& cards) {
    std::vector<std::string> hrefs;
    for (const RemoteCard& card : cards)
        hrefs.push_back(card.href);
    return hrefs;
}

std::string FailureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const SyncError& error) {
        return error.what();
    }
    ADD_FAILURE() << "no failure";
    return {};
}

TEST(CardDavProtocol, ACutListingIsAskedForAgainWithTheNewToken) {
    ScriptedServer server([](const ScriptedRequest& request) {
        if (IsSync(request) && Asks(request, "t0"))
            return ScriptedReply::Xml(207,
                                      Multistatus(Member("a", "a2", true) + kCut + Token("t1")));
        if (IsSync(request) && Asks(request, "t1"))
            return ScriptedReply::Xml(
                207, Multistatus(Member("b", "b1", true) + Gone("c") + Token("t2")));
        return ScriptedReply{500, {}, {}};
    });
    CardDavClient client(OptionsFor(server));
    const RemoteChanges changes =
        client.changesSince("t0", {{"/alice/book/a.vcf", "\"a1\""}, {"/alice/book/c.vcf", "x"}});
    EXPECT_FALSE(changes.full);
    EXPECT_EQ(Hrefs(changes.changed),
              (std::vector<std::string>{"/alice/book/a.vcf", "/alice/book/b.vcf"}));
    EXPECT_EQ(changes.changed[0].text, InXml(Card("a")));
    EXPECT_EQ(changes.changed[0].etag, "\"a2\"");
    EXPECT_EQ(changes.deleted, std::vector<std::string>{"/alice/book/c.vcf"});
    EXPECT_EQ(changes.newToken, "t2");
    EXPECT_EQ(client.requestCount(), 2u);
}

TEST(CardDavProtocol, ACutListingWithoutANewTokenIsAFailureNotALoop) {
    ScriptedServer server([](const ScriptedRequest&) {
        return ScriptedReply::Xml(207, Multistatus(Member("a", "a2", true) + kCut + Token("t0")));
    });
    CardDavClient client(OptionsFor(server));
    const std::string what = FailureOf([&] { client.changesSince("t0", {}); });
    EXPECT_NE(what.find("coupe"), std::string::npos) << what;
    EXPECT_EQ(client.requestCount(), 1u);
}

struct Refusal {
    const char* name;
    int status;
    const char* body;
};

class CardDavRefusedToken : public ::testing::TestWithParam<Refusal> {};

TEST_P(CardDavRefusedToken, GivesAFullListingLosingNothing) {
    ScriptedServer server([](const ScriptedRequest& request) {
        if (IsSync(request) && Asks(request, "old"))
            return ScriptedReply::Xml(GetParam().status, GetParam().body);
        if (IsSync(request) && AsksFromScratch(request))
            return ScriptedReply::Xml(207, Multistatus(Member("a", "a1", false) +
                                                       Member("b", "b1", false) + Token("fresh")));
        if (IsMultiget(request))
            return AnswerMultiget(request);
        return ScriptedReply{500, {}, {}};
    });
    CardDavClient client(OptionsFor(server));
    // "a" is as the state knows it, "b" is new, "c" is gone (in neither list).
    const RemoteChanges changes = client.changesSince(
        "old", {{"/alice/book/a.vcf", "\"a1\""}, {"/alice/book/c.vcf", "\"c1\""}});
    EXPECT_TRUE(changes.full);
    EXPECT_EQ(changes.unchanged, std::vector<std::string>{"/alice/book/a.vcf"});
    EXPECT_EQ(Hrefs(changes.changed), std::vector<std::string>{"/alice/book/b.vcf"});
    EXPECT_EQ(changes.changed[0].text, InXml(Card("b")));
    EXPECT_TRUE(changes.deleted.empty());
    EXPECT_EQ(changes.newToken, "fresh");
    EXPECT_EQ(client.requestCount(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CardDavRefusedToken,
    ::testing::Values(Refusal{"forbidden", 403, "<error xmlns='DAV:'><valid-sync-token/></error>"},
                      Refusal{"conflict", 409,
                              "<D:error xmlns:D='DAV:'><D:valid-sync-token/></D:error>"},
                      Refusal{"precondition", 412, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CardDavProtocol, AForbiddenListingIsNotTakenForARefusedToken) {
    ScriptedServer server([](const ScriptedRequest&) { return ScriptedReply{403, {}, "no"}; });
    CardDavClient client(OptionsFor(server));
    const std::string what = FailureOf([&] { client.changesSince("old", {}); });
    EXPECT_NE(what.find("403"), std::string::npos) << what;
    EXPECT_EQ(what.find("secret"), std::string::npos) << what;
    EXPECT_EQ(client.requestCount(), 1u);
}

TEST(CardDavProtocol, AServerWithoutTheSyncReportIsListedByEtags) {
    ScriptedServer server([](const ScriptedRequest& request) {
        if (IsSync(request))
            return ScriptedReply{501, {}, "Not Implemented"};
        if (request.method == "PROPFIND" && request.header("Depth") == "1")
            return ScriptedReply::Xml(
                207, Multistatus("<d:response><d:href>/alice/book/</d:href><d:propstat><d:prop>"
                                 "<d:resourcetype><d:collection/></d:resourcetype></d:prop>"
                                 "<d:status>HTTP/1.1 200 OK</d:status></d:propstat>"
                                 "</d:response>" +
                                 Member("a", "a1", false) + Member("b", "b2", false) +
                                 Member("d", "d1", false)));
        if (IsMultiget(request))
            return AnswerMultiget(request);
        return ScriptedReply{500, {}, {}};
    });
    CardDavOptions options = OptionsFor(server);
    options.multigetBatch = 1;
    CardDavClient client(options);
    const RemoteChanges changes = client.changesSince(
        "t", {{"/alice/book/a.vcf", "\"a1\""}, {"/alice/book/b.vcf", "\"b1\""}});
    EXPECT_TRUE(changes.full);
    EXPECT_EQ(changes.unchanged, std::vector<std::string>{"/alice/book/a.vcf"});
    EXPECT_EQ(Hrefs(changes.changed),
              (std::vector<std::string>{"/alice/book/b.vcf", "/alice/book/d.vcf"}));
    EXPECT_EQ(changes.newToken, "");
    // The refused report, the listing, one multiget per card (batches of one).
    EXPECT_EQ(client.requestCount(), 4u);
}

TEST(CardDavProtocol, CardsTheListLeavesOutAreFetched) {
    // Some servers give ETags only, whatever was asked.
    ScriptedServer server([](const ScriptedRequest& request) {
        if (IsSync(request))
            return ScriptedReply::Xml(
                207, Multistatus(Member("a", "a2", false) + Member("e", "e1", true) + Token("t1")));
        if (IsMultiget(request))
            return ScriptedReply::Xml(207, Multistatus(Gone("a")));
        return ScriptedReply{500, {}, {}};
    });
    CardDavClient client(OptionsFor(server));
    const RemoteChanges changes = client.changesSince("t0", {{"/alice/book/a.vcf", "\"a1\""}});
    // "a" went between the two requests: a deletion, not a change.
    EXPECT_EQ(Hrefs(changes.changed), std::vector<std::string>{"/alice/book/e.vcf"});
    EXPECT_EQ(changes.deleted, std::vector<std::string>{"/alice/book/a.vcf"});
    EXPECT_EQ(client.requestCount(), 2u);
}

TEST(CardDavProtocol, AListingTooLargeWithItsCardsIsAskedForWithoutThem) {
    // A first sync of an address book whose photos add up beyond the answer bound.
    ScriptedServer server([](const ScriptedRequest& request) {
        if (IsSync(request) && request.body.contains("address-data"))
            return ScriptedReply::Xml(
                207, Multistatus(Member("a", "a1", true) + std::string(5000, ' ') + Token("t1")));
        if (IsSync(request))
            return ScriptedReply::Xml(207, Multistatus(Member("a", "a1", false) +
                                                       Member("b", "b1", false) + Token("t1")));
        if (IsMultiget(request))
            return AnswerMultiget(request);
        return ScriptedReply{500, {}, {}};
    });
    CardDavOptions options = OptionsFor(server);
    options.maxAnswerBytes = 2000;
    options.multigetBatch = 1;
    CardDavClient client(options);
    const RemoteChanges changes = client.changesSince("", {});
    EXPECT_TRUE(changes.full);
    EXPECT_EQ(Hrefs(changes.changed),
              (std::vector<std::string>{"/alice/book/a.vcf", "/alice/book/b.vcf"}));
    EXPECT_EQ(changes.newToken, "t1");
    EXPECT_EQ(client.requestCount(), 4u);
}

TEST(CardDavProtocol, ACardAMultigetLeavesOutIsAFailureNeverADeletion) {
    ScriptedServer server([](const ScriptedRequest& request) {
        if (IsSync(request))
            return ScriptedReply::Xml(207, Multistatus(Member("a", "a2", false) + Token("t1")));
        return ScriptedReply::Xml(207, Multistatus(""));
    });
    CardDavClient client(OptionsFor(server));
    const std::string what = FailureOf([&] {
        client.changesSince("", {{"/alice/book/a.vcf", "x"}});
    });
    EXPECT_NE(what.find("/alice/book/a.vcf"), std::string::npos) << what;
}

TEST(CardDavProtocol, UnchangedEtagsAfterATokenAreNoChange) {
    // The client's own writes come back in the next list of changes with the ETag it has.
    ScriptedServer server([](const ScriptedRequest&) {
        return ScriptedReply::Xml(207, Multistatus(Member("a", "a1", true) + Token("t1")));
    });
    CardDavClient client(OptionsFor(server));
    const RemoteChanges changes = client.changesSince("t0", {{"/alice/book/a.vcf", "\"a1\""}});
    EXPECT_TRUE(changes.changed.empty());
    EXPECT_TRUE(changes.deleted.empty());
    EXPECT_EQ(changes.newToken, "t1");
    EXPECT_EQ(client.requestCount(), 1u);
}

TEST(CardDavProtocol, MembersOutsideTheBookAreIgnoredAndNeverWritten) {
    ScriptedServer server([](const ScriptedRequest&) {
        return ScriptedReply::Xml(
            207, Multistatus(Member("a", "a1", true) +
                             "<d:response><d:href>/bob/other/x.vcf</d:href><d:propstat><d:prop>"
                             "<d:getetag>\"x\"</d:getetag></d:prop><d:status>HTTP/1.1 200 OK"
                             "</d:status></d:propstat></d:response>" +
                             Token("t1")));
    });
    CardDavClient client(OptionsFor(server));
    const RemoteChanges changes = client.changesSince("", {});
    EXPECT_EQ(Hrefs(changes.changed), std::vector<std::string>{"/alice/book/a.vcf"});
    const std::size_t before = client.requestCount();
    for (const char* href : {"/bob/other/x.vcf", "/alice/book/../../bob/x.vcf", "/alice/book/"}) {
        const std::string what = FailureOf([&] { client.create(href, Card("x")); });
        EXPECT_NE(what.find("hors du carnet"), std::string::npos) << what;
    }
    EXPECT_EQ(client.requestCount(), before);
}

TEST(CardDavProtocol, MalformedAnswersAreReportedWithTheirAddress) {
    for (const char* body :
         {"<d:multistatus xmlns:d='DAV:'><d:response>", "<html>Proxy error</html>", ""}) {
        ScriptedServer server(
            [body](const ScriptedRequest&) { return ScriptedReply::Xml(207, body); });
        CardDavClient client(OptionsFor(server));
        const std::string what = FailureOf([&] { client.changesSince("t", {}); });
        EXPECT_NE(what.find("illisible"), std::string::npos) << what;
        EXPECT_NE(what.find(server.url(kBook)), std::string::npos) << what;
    }
}

TEST(CardDavProtocol, CardsOverTheBoundAreRefusedEitherWay) {
    const std::string big = "BEGIN:VCARD\r\nNOTE:" + std::string(3000, 'x') + "\r\nEND:VCARD\r\n";
    ScriptedServer server([&](const ScriptedRequest& request) {
        if (request.method == "GET")
            return ScriptedReply{200, {{"ETag", "\"g\""}}, QByteArray::fromStdString(big)};
        if (request.method == "PUT")
            return ScriptedReply{201, {{"ETag", "\"p\""}}, {}};
        return ScriptedReply::Xml(
            207, Multistatus("<d:response><d:href>/alice/book/big.vcf</d:href><d:propstat>"
                             "<d:prop><d:getetag>\"e\"</d:getetag><card:address-data>" +
                             big +
                             "</card:address-data></d:prop><d:status>HTTP/1.1 200 OK</d:status>"
                             "</d:propstat></d:response>" +
                             Token("t1")));
    });
    CardDavOptions options = OptionsFor(server);
    options.maxCardBytes = 1000;
    CardDavClient client(options);
    for (const std::function<void()>& call : std::vector<std::function<void()>>{
             [&] { client.changesSince("t0", {}); },
             [&] { client.fetch("/alice/book/big.vcf"); },
         }) {
        const std::string what = FailureOf(call);
        EXPECT_NE(what.find("trop grande"), std::string::npos) << what;
        EXPECT_NE(what.find("big.vcf"), std::string::npos) << what;
    }
    const std::size_t before = client.requestCount();
    const std::string what = FailureOf([&] { client.create("/alice/book/big.vcf", big); });
    EXPECT_NE(what.find("trop grande"), std::string::npos) << what;
    EXPECT_EQ(client.requestCount(), before);
}

} // namespace
} // namespace kalepo::sync
