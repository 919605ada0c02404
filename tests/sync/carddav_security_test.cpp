// What the client refuses: certificates the system does not vouch for (unless the user trusted
// that very one), plain HTTP anywhere but this machine, and redirects from HTTPS to HTTP.
#include "sync/carddav_client.h"
#include "sync/http_tls.h"

#include "tests/support/radicale_server.h"
#include "tests/support/temp_folder.h"
#include "tests/sync/carddav_scripted_server.h"

#include <QNetworkProxy>

#include <gtest/gtest.h>

#include <memory>

namespace kalepo::sync {
namespace {

using testing::RadicaleServer;
using testing::ScriptedReply;
using testing::ScriptedRequest;
using testing::ScriptedServer;

constexpr const char* kPassword = "secret";
// TEST-NET-2, reserved for documentation: nothing is ever sent there, through the trap below.
constexpr const char* kElsewhere = "http://198.51.100.7/dav/";

// Options for alice with the shared password. The 20-second silence timeout bounds any test whose
// server stops answering.
CardDavOptions Options(const std::string& url, const std::string& trusted = {}) {
    CardDavOptions options;
    options.url = url;
    options.user = "alice";
    options.password = kPassword;
    options.trustedCertificateSha256 = trusted;
    options.silenceTimeout = std::chrono::seconds(20);
    return options;
}

class CardDavHttps : public ::testing::Test {
protected:
    // One HTTPS Radicale instance serves the whole suite, and each test's SetUp stops that test
    // with the server's reason if it failed to start.
    static void SetUpTestSuite() {
        RadicaleServer::Options options;
        options.https = true;
        server_ = std::make_unique<RadicaleServer>(options);
    }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override { ASSERT_TRUE(server_->running()) << server_->whyNot(); }

    // The refusal of a discovery with `trusted` as the trusted fingerprint.
    static CertificateRefused RefusalWith(const std::string& trusted) {
        // Any exception other than CertificateRefused propagates and fails the test as an error.
        CardDavClient client(Options(server_->url("/"), trusted));
        try {
            client.discover();
        } catch (const CertificateRefused& refused) {
            return refused;
        }
        // When discovery succeeds, the failure is recorded and a blank refusal is returned, so the
        // caller's own expectations on it also fail.
        ADD_FAILURE() << "accepted";
        return CertificateRefused("", "");
    }

    static std::unique_ptr<RadicaleServer> server_;
};

std::unique_ptr<RadicaleServer> CardDavHttps::server_;

TEST_F(CardDavHttps, ASelfSignedCertificateIsRefusedWithItsFingerprint) {
    const CertificateRefused refused = RefusalWith("");
    const std::string what = refused.what();
    // The refusal reports the server's actual fingerprint. Its message shows that fingerprint in
    // display form and never contains the password.
    EXPECT_EQ(refused.sha256(), server_->certificateSha256());
    EXPECT_NE(what.find(ShownSha256(server_->certificateSha256())), std::string::npos) << what;
    EXPECT_NE(what.find("auto-signé"), std::string::npos) << what;
    EXPECT_EQ(what.find(kPassword), std::string::npos) << what;
}

TEST_F(CardDavHttps, TheTrustedCertificateIsAcceptedInAnyWrittenForm) {
    const std::string hex = server_->certificateSha256();
    // The bare hex digest and its ShownSha256 form must each be accepted as the same trust.
    for (const std::string& trusted : {hex, ShownSha256(hex)}) {
        CardDavClient client(Options(server_->url("/"), trusted));
        const std::string book = client.createAddressBook("Chiffré");
        // rfind at position 0 checks that the new book's URL starts with alice's collection URL.
        EXPECT_EQ(book.rfind(server_->url("/alice/"), 0), 0u) << book;
        const std::string href = client.addressBookPath() + "a.vcf";
        EXPECT_EQ(client
                      .create(href, "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:a\r\nFN:A\r\nN:A;;;;\r\n"
                                    "END:VCARD\r\n")
                      .status,
                  WriteResult::Status::Done);
        // Reading the changes back must find exactly the one card written into this book.
        EXPECT_EQ(client.changesSince("", {}).changed.size(), 1u);
    }
}

TEST_F(CardDavHttps, AnotherTrustedFingerprintDoesNotOpenTheDoor) {
    const CertificateRefused refused = RefusalWith(std::string(64, '0'));
    // Even with some other fingerprint trusted, the refusal names the server's real fingerprint,
    // not the trusted value.
    EXPECT_EQ(refused.sha256(), server_->certificateSha256());
    EXPECT_NE(std::string(refused.what()).find(ShownSha256(server_->certificateSha256())),
              std::string::npos);
}

// Every connection that leaves this machine goes through an HTTP proxy that is a scripted server
// on 127.0.0.1 (Qt sends loopback addresses straight, never through a proxy): what reaches it
// would have left.
class ProxyTrap {
public:
    // Every request reaching the trap gets a 502. The application-wide proxy points at the trap
    // until the destructor restores the previous one.
    ProxyTrap()
        : trap_([](const ScriptedRequest&) {
              return ScriptedReply{502, {}, "trapped"};
          }),
          previous_(QNetworkProxy::applicationProxy()) {
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), trap_.port()));
    }
    ~ProxyTrap() { QNetworkProxy::setApplicationProxy(previous_); }
    int connections() const { return trap_.connections(); }
    int port() const { return trap_.port(); }

private:
    ScriptedServer trap_;
    QNetworkProxy previous_;
};

TEST(CardDavPlainHttp, TheTrapIsWhereAnythingLeavingWouldGo) {
    // Asked of Qt's proxy choice rather than tried: the trap must never be proven by traffic.
    ProxyTrap trap;
    // A URL outside this machine must be routed to the trap as an HTTP proxy, while a loopback URL
    // must bypass every proxy.
    const QList<QNetworkProxy> away = QNetworkProxyFactory::proxyForQuery(
        QNetworkProxyQuery(QUrl(QString::fromLatin1(kElsewhere))));
    ASSERT_FALSE(away.isEmpty());
    EXPECT_EQ(away.front().type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(away.front().port(), trap.port());
    const QList<QNetworkProxy> here =
        QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(QUrl("http://127.0.0.1:1/")));
    ASSERT_FALSE(here.isEmpty());
    EXPECT_EQ(here.front().type(), QNetworkProxy::NoProxy);
}

TEST(CardDavPlainHttp, ToAnotherMachineIsRefusedWithoutAnyConnection) {
    ProxyTrap trap;
    // options is copied into client before addressBook is set, so client must discover, while
    // known already has a book to use.
    CardDavOptions options = Options(kElsewhere);
    CardDavClient client(options);
    options.addressBook = kElsewhere;
    CardDavClient known(options);
    for (const std::function<void()>& call : std::vector<std::function<void()>>{
             [&] { client.discover(); },
             [&] { known.changesSince("", {}); },
             [&] { known.create("/dav/a.vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n"); },
         }) {
        try {
            call();
            ADD_FAILURE() << "accepted";
        } catch (const SyncError& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find("n'est pas chiffrée"), std::string::npos) << what;
            EXPECT_NE(what.find("https://"), std::string::npos) << what;
        }
    }
    // Neither client counted a request and the trap saw no connection, so the refusal happened
    // before any traffic.
    EXPECT_EQ(client.requestCount() + known.requestCount(), 0u);
    EXPECT_EQ(trap.connections(), 0);
}

TEST(CardDavPlainHttp, ARedirectToAnotherMachineIsNotFollowed) {
    ProxyTrap trap;
    // Plain HTTP to this local server is allowed. Only its 301 to the outside address must be
    // refused.
    ScriptedServer local([](const ScriptedRequest&) {
        return ScriptedReply{301, {{"Location", kElsewhere}}, {}};
    });
    CardDavClient client(Options(local.url("/dav/")));
    EXPECT_THROW(client.discover(), SyncError);
    EXPECT_EQ(trap.connections(), 0);
}

TEST(CardDavRedirectToHttp, IsRefusedEvenToThisMachine) {
    testing::TempFolder folder;
    std::string why;
    // A non-empty digest means certificate.pem and key.pem were written into the folder; otherwise
    // why says what went wrong.
    const std::string sha256 = testing::MakeSelfSignedCertificate(folder.path(), why);
    ASSERT_FALSE(sha256.empty()) << why;
    // If the redirect were followed, this server would answer with a valid 207 multistatus and
    // record the request.
    ScriptedServer plain(
        [](const ScriptedRequest&) { return ScriptedReply::Xml(207, testing::Multistatus("")); });
    const std::string target = plain.url("/dav/");
    // target is captured by reference; it is declared before secure and outlives it.
    ScriptedServer secure(
        [&](const ScriptedRequest& request) {
            if (request.target == "/ok/")
                return ScriptedReply{204, {}, {}};
            return ScriptedReply{307, {{"Location", QByteArray::fromStdString(target)}}, {}};
        },
        folder.file("certificate.pem"), folder.file("key.pem"));

    HttpSessionOptions options;
    // Trusting the self-signed digest lets the TLS connection itself succeed, so only the redirect
    // can cause the refusal.
    options.trustedCertificateSha256 = sha256;
    HttpSession session(options);
    // The secure server itself is reached...
    EXPECT_EQ(
        session.send({"GET", QUrl(QString::fromStdString(secure.url("/ok/"))), {}, {}}).status,
        204);
    // ... and its redirect to plain HTTP is not followed.
    try {
        session.send({"PROPFIND", QUrl(QString::fromStdString(secure.url("/dav/"))), {}, "<x/>"});
        ADD_FAILURE() << "followed";
    } catch (const SyncError& error) {
        EXPECT_NE(std::string(error.what()).find("Redirection refusée"), std::string::npos)
            << error.what();
    }
    // No request reached the plain server, so the redirect was refused before being followed.
    EXPECT_TRUE(plain.requests().empty());
}

} // namespace
} // namespace kalepo::sync
