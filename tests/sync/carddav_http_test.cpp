// The synchronous HTTP layer against scripted servers: redirects followed by hand, credentials,
// time-outs, size bounds and broken connections.
#include "sync/http_session.h"

#include "tests/sync/carddav_scripted_server.h"

#include <gtest/gtest.h>

namespace kalepo::sync {
namespace {

using testing::ScriptedReply;
using testing::ScriptedRequest;
using testing::ScriptedServer;

constexpr const char* kPassword = "pw-Zq8!";

HttpSessionOptions Options() {
    HttpSessionOptions options;
    options.user = "alice";
    options.password = kPassword;
    options.silenceTimeout = std::chrono::seconds(10);
    return options;
}

HttpRequest Propfind(const std::string& url) {
    return {"PROPFIND", QUrl(QString::fromStdString(url)), {{"Depth", "0"}}, "<propfind-body/>"};
}

// Runs `request` and gives the SyncError's text; fails the test when nothing was thrown.
std::string FailureOf(HttpSession& session, const HttpRequest& request) {
    try {
        session.send(request);
    } catch (const SyncError& error) {
        const std::string what = error.what();
        EXPECT_EQ(what.find(kPassword), std::string::npos) << what;
        return what;
    }
    ADD_FAILURE() << "no failure";
    return {};
}

class CardDavRedirect : public ::testing::TestWithParam<int> {};

TEST_P(CardDavRedirect, KeepsTheMethodAndTheBody) {
    ScriptedServer server([](const ScriptedRequest& request) {
        if (request.target == "/start/")
            return ScriptedReply{GetParam(), {{"Location", "/moved/here/"}}, {}};
        return ScriptedReply::Xml(207, "<multistatus xmlns='DAV:'/>");
    });
    HttpSession session(Options());
    const HttpAnswer answer = session.send(Propfind(server.url("/start/")));
    EXPECT_EQ(answer.status, 207);
    EXPECT_EQ(answer.url.path(), "/moved/here/");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].method, "PROPFIND");
    EXPECT_EQ(server.requests()[1].target, "/moved/here/");
    EXPECT_EQ(server.requests()[1].body, "<propfind-body/>");
    EXPECT_EQ(server.requests()[1].header("Depth"), "0");
    EXPECT_EQ(session.requestCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Codes, CardDavRedirect, ::testing::Values(301, 302, 307, 308));

TEST(CardDavHttp, FollowsFiveRedirectsAndNoMore) {
    for (const int limit : {5, 6}) {
        ScriptedServer server([limit](const ScriptedRequest& request) {
            const int hop = request.target.mid(2).toInt();
            if (hop < limit)
                return ScriptedReply{307, {{"Location", "/r" + QByteArray::number(hop + 1)}}, {}};
            return ScriptedReply{200, {}, "done"};
        });
        HttpSession session(Options());
        if (limit == 5) {
            EXPECT_EQ(session.send(Propfind(server.url("/r0"))).body, "done");
        } else {
            const std::string what = FailureOf(session, Propfind(server.url("/r0")));
            EXPECT_NE(what.find("Trop de redirections"), std::string::npos) << what;
            EXPECT_EQ(server.requests().size(), 6u);
        }
    }
}

TEST(CardDavHttp, SendsTheCredentialsWithTheFirstRequest) {
    ScriptedServer server([](const ScriptedRequest&) { return ScriptedReply{204, {}, {}}; });
    HttpSession session(Options());
    session.send(Propfind(server.url("/")));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("Authorization"),
              "Basic " + QByteArray("alice:" + QByteArray(kPassword)).toBase64());
}

TEST(CardDavHttp, A401IsAskedOnceAndNamedWithoutThePassword) {
    ScriptedServer server([](const ScriptedRequest&) {
        return ScriptedReply{401, {{"WWW-Authenticate", "Basic realm=\"x\""}}, "no"};
    });
    HttpSession session(Options());
    try {
        session.send(Propfind(server.url("/")));
        FAIL() << "accepted";
    } catch (const AuthenticationRefused& error) {
        EXPECT_STREQ(error.what(), "Identifiant ou mot de passe refusé par le serveur");
    }
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(CardDavHttp, ASilentServerTimesOut) {
    ScriptedServer server([](const ScriptedRequest&) {
        ScriptedReply reply;
        reply.silent = true;
        return reply;
    });
    HttpSessionOptions options = Options();
    options.silenceTimeout = std::chrono::milliseconds(300);
    HttpSession session(options);
    const std::string what = FailureOf(session, Propfind(server.url("/book/")));
    EXPECT_NE(what.find("ne répond plus"), std::string::npos) << what;
    EXPECT_NE(what.find("/book/"), std::string::npos) << what;
}

TEST(CardDavHttp, AnAnswerOverTheBoundIsRefused) {
    for (const bool withoutLength : {false, true}) {
        ScriptedServer server([withoutLength](const ScriptedRequest&) {
            ScriptedReply reply{200, {}, QByteArray(200000, 'x')};
            reply.withoutLength = withoutLength;
            return reply;
        });
        HttpSessionOptions options = Options();
        options.maxAnswerBytes = 1000;
        HttpSession session(options);
        const std::string what = FailureOf(session, Propfind(server.url("/")));
        EXPECT_NE(what.find("trop grande"), std::string::npos) << withoutLength << what;
    }
}

TEST(CardDavHttp, AServerGoneOrCutShortIsAFailureNotAnAnswer) {
    int closedPort = 0;
    {
        ScriptedServer gone([](const ScriptedRequest&) { return ScriptedReply{}; });
        closedPort = gone.port();
    }
    HttpSession session(Options());
    std::string what =
        FailureOf(session, Propfind("http://127.0.0.1:" + std::to_string(closedPort) + "/"));
    EXPECT_NE(what.find("Impossible de joindre le serveur 127.0.0.1"), std::string::npos) << what;

    ScriptedServer cut([](const ScriptedRequest&) {
        ScriptedReply reply{207, {}, QByteArray(5000, 'x')};
        reply.cutAfterHeaders = true;
        return reply;
    });
    what = FailureOf(session, Propfind(cut.url("/")));
    EXPECT_NE(what.find("interrompue"), std::string::npos) << what;
}

TEST(CardDavHttp, PlainHttpElsewhereIsRefusedBeforeAnyRequest) {
    HttpSession session(Options());
    const std::string what = FailureOf(session, Propfind("http://dav.example.org/"));
    EXPECT_NE(what.find("https://"), std::string::npos) << what;
    EXPECT_EQ(session.requestCount(), 0u);
}

} // namespace
} // namespace kalepo::sync
