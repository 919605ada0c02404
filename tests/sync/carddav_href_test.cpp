// The small rules under the client: one form for every href, which addresses may be reached at
// all, and how a certificate's fingerprint is read and shown.
#include "sync/carddav_href.h"
#include "sync/http_tls.h"
#include "sync/http_url_policy.h"

#include <gtest/gtest.h>

namespace kalepo::sync {
namespace {

const QUrl kBook(QStringLiteral("https://dav.example.org/alice/book/"));

TEST(CardDavHref, OneFormForEveryWayOfWritingAPath) {
    struct Case {
        const char* href;
        const char* canonical;
    };
    const Case cases[] = {
        {"/alice/book/a.vcf", "/alice/book/a.vcf"},
        {"https://dav.example.org/alice/book/a.vcf", "/alice/book/a.vcf"},
        {"a.vcf", "/alice/book/a.vcf"},
        {"/alice/book/u%40x.vcf", "/alice/book/u@x.vcf"},
        {"/alice/book/u@x.vcf", "/alice/book/u@x.vcf"},
        {"/alice/book/%7ejean.vcf", "/alice/book/~jean.vcf"},
        {"/alice/book/a%20b.vcf", "/alice/book/a%20b.vcf"},
        {"/alice/book/a b.vcf", "/alice/book/a%20b.vcf"},
        {"/alice/book/%c3%a9t%C3%A9.vcf", "/alice/book/%C3%A9t%C3%A9.vcf"},
        {"/alice/book/a%2Fb.vcf", "/alice/book/a%2Fb.vcf"},
        {"/alice/book/a%2fb.vcf", "/alice/book/a%2Fb.vcf"},
        {"/alice/book/x%25y.vcf", "/alice/book/x%25y.vcf"},
        {"/alice/book/a,b;c=d.vcf", "/alice/book/a,b;c=d.vcf"},
        {"/alice/book/a%2Cb.vcf", "/alice/book/a,b.vcf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanonicalHref(kBook, c.href).value_or("(none)"), c.canonical) << c.href;
}

TEST(CardDavHref, NothingReachesOutsideTheBookUnseen) {
    EXPECT_FALSE(CanonicalHref(kBook, ""));
    // Dot segments, plain or encoded, are resolved as the server resolves them; what is left is
    // checked for membership.
    const std::pair<const char*, const char*> cases[] = {
        {"/alice/book/../bob/x.vcf", "/alice/bob/x.vcf"},
        {"/alice/book/%2E%2E/bob/x.vcf", "/alice/bob/x.vcf"},
        {"../../bob/x.vcf", "/bob/x.vcf"},
    };
    for (const auto& [href, expected] : cases) {
        const auto path = CanonicalHref(kBook, href);
        ASSERT_TRUE(path) << href;
        EXPECT_EQ(*path, expected) << href;
        EXPECT_FALSE(IsInside("/alice/book/", *path)) << href;
    }
    EXPECT_EQ(CanonicalHref(kBook, "/alice/book/%2e/x.vcf"), "/alice/book/x.vcf");
    EXPECT_TRUE(IsInside("/alice/book/", "/alice/book/x.vcf"));
    EXPECT_FALSE(IsInside("/alice/book/", "/alice/book/"));
    EXPECT_FALSE(IsInside("/alice/book/", "/alice/bookx/x.vcf"));
}

TEST(CardDavUrlPolicy, LoopbackHosts) {
    for (const char* host : {"127.0.0.1", "127.1.2.3", "localhost", "LOCALHOST", "localhost.",
                             "::1", "::ffff:127.0.0.1"})
        EXPECT_TRUE(IsLoopbackHost(QString::fromLatin1(host))) << host;
    for (const char* host :
         {"128.0.0.1", "10.0.0.1", "192.168.1.1", "example.org", "localhost.example.org",
          "127.0.0.1.example.org", "::2", "0.0.0.0", "mylocalhost", ""})
        EXPECT_FALSE(IsLoopbackHost(QString::fromLatin1(host))) << host;
}

TEST(CardDavUrlPolicy, PlainHttpOnlyToThisMachine) {
    for (const char* url : {"https://dav.example.org/", "http://127.0.0.1:5232/",
                            "http://localhost/", "http://[::1]:8080/a/"})
        EXPECT_FALSE(RefusedUrlReason(QUrl(QString::fromLatin1(url)))) << url;
    for (const char* url : {"http://dav.example.org/", "http://192.168.1.2/", "ftp://127.0.0.1/",
                            "file:///etc/passwd", "https:///nohost", "dav.example.org"}) {
        const auto reason = RefusedUrlReason(QUrl(QString::fromLatin1(url)));
        ASSERT_TRUE(reason) << url;
        EXPECT_NE(reason->find("Adresse"), std::string::npos) << *reason;
    }
    const auto reason = RefusedUrlReason(QUrl("http://dav.example.org/"));
    EXPECT_NE(reason->find("https://"), std::string::npos) << *reason;
}

TEST(CardDavUrlPolicy, RedirectsNeverLeaveHttps) {
    const QUrl secure("https://dav.example.org/.well-known/carddav");
    EXPECT_FALSE(RefusedRedirectReason(secure, QUrl("https://other.example.org/dav/")));
    EXPECT_TRUE(RefusedRedirectReason(secure, QUrl("http://dav.example.org/dav/")));
    EXPECT_TRUE(RefusedRedirectReason(secure, QUrl("http://127.0.0.1/dav/")));
    EXPECT_FALSE(RefusedRedirectReason(QUrl("http://127.0.0.1/"), QUrl("http://localhost/x/")));
    EXPECT_TRUE(RefusedRedirectReason(QUrl("http://127.0.0.1/"), QUrl("http://example.org/")));
}

TEST(CardDavUrlPolicy, ShownAddressesHoldNoPassword) {
    const std::string shown = ShownUrl(QUrl("https://alice:hunter2@dav.example.org/a/"));
    EXPECT_EQ(shown.find("hunter2"), std::string::npos) << shown;
    EXPECT_NE(shown.find("dav.example.org/a/"), std::string::npos) << shown;
}

TEST(CardDavFingerprint, ReadAsPastedAndShownAsBrowsersDo) {
    const std::string hex(64, 'a');
    std::string colons;
    for (int i = 0; i < 32; ++i)
        colons += std::string(i ? ":" : "") + "AA";
    EXPECT_EQ(NormalizedSha256(hex), hex);
    EXPECT_EQ(NormalizedSha256(colons), hex);
    EXPECT_EQ(NormalizedSha256(" aa AA " + std::string(60, 'a')), hex);
    EXPECT_EQ(NormalizedSha256(hex.substr(2)), "");
    EXPECT_EQ(NormalizedSha256(hex + "aa"), "");
    EXPECT_EQ(NormalizedSha256(std::string(63, 'a') + "g"), "");
    EXPECT_EQ(ShownSha256(hex), colons);
}

} // namespace
} // namespace kalepo::sync
