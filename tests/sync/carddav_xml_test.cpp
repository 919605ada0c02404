// The WebDAV XML reader and the request bodies: what servers really send, and what a hostile
// server could send instead.
#include "sync/carddav_xml.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace kalepo::sync::davxml {
namespace {

// Wraps responses in a multistatus with DAV: as the default namespace and CR as the CardDAV
// prefix, unlike testing::Multistatus, which prefixes both.
QByteArray Doc(const std::string& inner) {
    return QByteArray::fromStdString(
        "<?xml version='1.0' encoding='utf-8'?>\n"
        "<multistatus xmlns=\"DAV:\" xmlns:CR=\"urn:ietf:params:xml:ns:carddav\">" +
        inner + "</multistatus>");
}

TEST(CardDavXml, ReadsASyncAnswerWithCardsDeletionsAndToken) {
    // As Radicale writes it: default namespace DAV:, the card namespace under a prefix.
    const Multistatus status = ParseMultistatus(
        Doc("<sync-token>http://radicale.org/ns/sync/abc</sync-token>"
            "<response><href>/alice/book/u1.vcf</href><propstat><prop>"
            "<getetag>\"e1\"</getetag><CR:address-data>BEGIN:VCARD\nFN:A &amp; B\nEND:VCARD\n"
            "</CR:address-data></prop><status>HTTP/1.1 200 OK</status></propstat></response>"
            "<response><href>/alice/book/gone.vcf</href><status>HTTP/1.1 404 Not Found</status>"
            "</response>"));
    ASSERT_EQ(status.responses.size(), 2u);
    EXPECT_EQ(status.syncToken, "http://radicale.org/ns/sync/abc");
    EXPECT_EQ(status.responses[0].href, "/alice/book/u1.vcf");
    // The card's status sits only in its propstat, so the response-level status stays 0. The
    // deletion carries its 404 at response level.
    EXPECT_EQ(status.responses[0].status, 0);
    EXPECT_EQ(status.responses[0].etag, "\"e1\"");
    // The &amp; entity in the text is decoded to a bare ampersand.
    EXPECT_EQ(status.responses[0].addressData, "BEGIN:VCARD\nFN:A & B\nEND:VCARD\n");
    EXPECT_EQ(status.responses[1].href, "/alice/book/gone.vcf");
    EXPECT_EQ(status.responses[1].status, 404);
    // A deleted card has no etag at all, rather than an empty one.
    EXPECT_FALSE(status.responses[1].etag);
}

TEST(CardDavXml, TakesOnlyPropertiesFoundAndAnyPrefix) {
    // Properties in a 404 propstat are those the server lacks; prefixes are the sender's choice.
    const Multistatus status = ParseMultistatus(
        "<D:multistatus xmlns:D='DAV:' xmlns:C='urn:ietf:params:xml:ns:carddav'><D:response>"
        "<D:href>/alice/</D:href>"
        "<D:propstat><D:status>HTTP/1.1 200 OK</D:status><D:prop>"
        "<D:current-user-principal><D:href>/principals/alice/</D:href></D:current-user-principal>"
        "<D:resourcetype><D:collection/><D:principal/></D:resourcetype>"
        "<D:displayname> Alice </D:displayname></D:prop></D:propstat>"
        "<D:propstat><D:prop><C:addressbook-home-set><D:href>/wrong/</D:href>"
        "</C:addressbook-home-set><D:getetag>\"x\"</D:getetag></D:prop>"
        "<D:status>HTTP/1.1 404 Not Found</D:status></D:propstat>"
        "</D:response></D:multistatus>");
    ASSERT_EQ(status.responses.size(), 1u);
    const DavResponse& r = status.responses[0];
    // Only the 200 propstat contributes: the home set and etag listed under the 404 propstat are
    // dropped, and status may come before or after prop.
    EXPECT_EQ(r.currentUserPrincipal, std::vector<std::string>{"/principals/alice/"});
    EXPECT_TRUE(r.addressBookHomeSet.empty());
    EXPECT_FALSE(r.etag);
    // A resourcetype with collection and principal but no CardDAV addressbook marks a collection
    // that is not an address book. The display name comes back trimmed.
    EXPECT_TRUE(r.isCollection);
    EXPECT_FALSE(r.isAddressBook);
    EXPECT_EQ(r.displayName, "Alice");
}

TEST(CardDavXml, ReadsAddressBooksCdataAndSharedStatuses) {
    const Multistatus status = ParseMultistatus(
        Doc("<response><href>/alice/book/</href><propstat><prop><resourcetype><collection/>"
            "<CR:addressbook/></resourcetype></prop><status>HTTP/1.1 200 OK</status></propstat>"
            "</response>"
            "<response><href>/alice/book/c.vcf</href><propstat><prop><CR:address-data><![CDATA["
            "NOTE:<b>&amp;</b>\n]]></CR:address-data></prop><status>HTTP/1.1 200 OK</status>"
            "</propstat></response>"
            "<response><href>/a.vcf</href><href>/b.vcf</href><status>HTTP/1.1 404 Not Found"
            "</status></response>"));
    // Four responses come from three elements: the last response lists two hrefs, and each href
    // becomes its own entry sharing the 404 status.
    ASSERT_EQ(status.responses.size(), 4u);
    EXPECT_TRUE(status.responses[0].isAddressBook);
    // CDATA content is kept verbatim, so &amp; and the tags inside it are not decoded.
    EXPECT_EQ(status.responses[1].addressData, "NOTE:<b>&amp;</b>\n");
    EXPECT_EQ(status.responses[2].href, "/a.vcf");
    EXPECT_EQ(status.responses[3].href, "/b.vcf");
    EXPECT_EQ(status.responses[3].status, 404);
}

// One malformed or dangerous answer; name becomes the test-name suffix.
struct Hostile {
    const char* name;
    std::string bytes;
};

std::vector<Hostile> HostileAnswers() {
    // 200000 opening tags that are never closed, to exercise the reader's depth handling.
    std::string deep = "<multistatus xmlns='DAV:'>";
    for (int i = 0; i < 200000; ++i)
        deep += "<x>";
    // Each entry must be rejected. The cases are non-XML text, unbalanced or truncated documents,
    // extra roots or trailing text, an undeclared entity, nested entity definitions (e expands to
    // 100000 characters, six of them to 600000), external entities and DTDs, a wrong or
    // unqualified root, markup inside an etag, a response without href, a forbidden character
    // reference and unclosed nesting.
    return {
        {"empty", ""},
        {"not xml", "Internal Server Error"},
        {"html", "<html><body>Oops</body></html>"},
        {"unbalanced", "<multistatus xmlns='DAV:'><response><href>/a</href></multistatus>"},
        {"cut short", "<multistatus xmlns='DAV:'><response><href>/a"},
        {"two roots", "<multistatus xmlns='DAV:'/><multistatus xmlns='DAV:'/>"},
        {"junk after the root", "<multistatus xmlns='DAV:'/>trailing"},
        {"undeclared entity", "<multistatus xmlns='DAV:'><sync-token>&boom;</sync-token>"
                              "</multistatus>"},
        {"billion laughs",
         "<?xml version='1.0'?><!DOCTYPE m [<!ENTITY a 'aaaaaaaaaa'>"
         "<!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'><!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>"
         "<!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'><!ENTITY e '&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;'>"
         "]><multistatus xmlns='DAV:'><sync-token>&e;&e;&e;&e;&e;&e;</sync-token></multistatus>"},
        {"external entity",
         "<?xml version='1.0'?><!DOCTYPE m [<!ENTITY x SYSTEM 'file:///etc/hostname'>]>"
         "<multistatus xmlns='DAV:'><sync-token>&x;</sync-token></multistatus>"},
        {"external DTD", "<?xml version='1.0'?><!DOCTYPE m SYSTEM 'http://127.0.0.1:1/x.dtd'>"
                         "<multistatus xmlns='DAV:'/>"},
        {"wrong root", "<error xmlns='DAV:'><valid-sync-token/></error>"},
        {"root without namespace", "<multistatus><response><href>/a</href></response>"
                                   "</multistatus>"},
        {"element inside an etag",
         "<multistatus xmlns='DAV:'><response><href>/a</href><propstat><prop><getetag><x/>"
         "</getetag></prop><status>HTTP/1.1 200 OK</status></propstat></response></multistatus>"},
        {"response without href",
         "<multistatus xmlns='DAV:'><response><status>HTTP/1.1 404 Not Found</status>"
         "</response></multistatus>"},
        {"bad character reference", "<multistatus xmlns='DAV:'><sync-token>&#0;</sync-token>"
                                    "</multistatus>"},
        {"nested without end", deep},
    };
}

class CardDavHostileXml : public ::testing::TestWithParam<Hostile> {};

// A rejection must be an XmlError whose message gives a line location; any other exception, or a
// crash, fails the test.
TEST_P(CardDavHostileXml, IsRefusedWithAPlaceNeverACrash) {
    try {
        const Multistatus status = ParseMultistatus(QByteArray::fromStdString(GetParam().bytes));
        // On success the failure reports how many responses were read from an answer that should
        // have been refused.
        FAIL() << "accepted, " << status.responses.size() << " responses";
    } catch (const XmlError& error) {
        const std::string what = error.what();
        EXPECT_NE(what.find("ligne"), std::string::npos) << what;
        // Nothing of a file an entity pointed at may come back in the message.
        EXPECT_EQ(what.find("localhost"), std::string::npos) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, CardDavHostileXml, ::testing::ValuesIn(HostileAnswers()),
                         [](const auto& info) {
                             // Googletest accepts only letters, digits and underscores in
                             // parameter names, so every other character becomes '_': "not xml"
                             // gives not_xml.
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(CardDavXml, ReadsDeepUnknownElementsAndLargeTextWithoutRecursion) {
    // Depth is handled by the reader's own stack, not by the reader's recursion.
    std::string deep;
    // 100000 nested, balanced elements in a namespace the reader does not know must be skipped
    // before the real response is reached.
    for (int i = 0; i < 100000; ++i)
        deep += "<x:y xmlns:x='urn:other'>";
    for (int i = 0; i < 100000; ++i)
        deep += "</x:y>";
    // 8 << 20 is 8388608 bytes, an 8 MiB card body that must come back whole.
    const std::string card(8 << 20, 'A');
    const Multistatus status = ParseMultistatus(
        Doc(deep + "<response><href>/a.vcf</href><propstat><prop><CR:address-data>" + card +
            "</CR:address-data></prop><status>HTTP/1.1 200 OK</status></propstat></response>"));
    ASSERT_EQ(status.responses.size(), 1u);
    EXPECT_EQ(status.responses[0].addressData->size(), card.size());
}

TEST(CardDavXml, ErrorConditionsNameThePrecondition) {
    // Each condition is named by its namespace URI followed by its local name.
    EXPECT_EQ(ParseErrorConditions("<?xml version='1.0'?>\n<error xmlns=\"DAV:\">"
                                   "<valid-sync-token /></error>"),
              std::vector<std::string>{"DAV:valid-sync-token"});
    // Conditions from any namespace are listed in document order. For namespace urn:y and element
    // x, plain concatenation gives urn:yx.
    EXPECT_EQ(ParseErrorConditions("<D:error xmlns:D='DAV:'><D:supported-report/>"
                                   "<x xmlns='urn:y'/></D:error>"),
              (std::vector<std::string>{"DAV:supported-report", "urn:yx"}));
    // Text that is not XML, a document left unclosed, and one declaring a DOCTYPE all yield no
    // conditions rather than an exception.
    EXPECT_TRUE(ParseErrorConditions("Forbidden").empty());
    EXPECT_TRUE(ParseErrorConditions("<error xmlns='DAV:'><valid-sync-token/>").empty());
    EXPECT_TRUE(ParseErrorConditions("<!DOCTYPE e [<!ENTITY a 'b'>]><error xmlns='DAV:'>"
                                     "<valid-sync-token/></error>")
                    .empty());
}

TEST(CardDavXml, StatusLines) {
    // Surrounding and repeated spaces are tolerated and the reason phrase is optional. A line
    // without the HTTP/ prefix, a code that is not three digits, or 999 all give 0.
    const std::vector<std::pair<std::string, int>> cases = {
        {"HTTP/1.1 200 OK", 200},
        {"  HTTP/1.1   404   Not Found ", 404},
        {"HTTP/1.1 507 Insufficient Storage", 507},
        {"HTTP/2 207", 207},
        {"200 OK", 0},
        {"HTTP/1.1 20 OK", 0},
        {"HTTP/1.1 abc", 0},
        {"", 0},
        {"HTTP/1.1 999 Odd", 0},
    };
    for (const auto& [line, code] : cases)
        EXPECT_EQ(ParseStatusLine(line), code) << line;
}

// The bodies go out as XML the reader of a server can take, with whatever text they carry
// escaped.
TEST(CardDavXml, BodiesEscapeWhatTheyCarry) {
    // The token mixes every character XML must escape, and true asks for card data in the report.
    const QByteArray report = SyncCollectionReport("tok<&>\"'", true);
    QXmlStreamReader r(report);
    QString token;
    bool sawAddressData = false;
    bool sawLevel = false;
    // The report is read back with Qt's own XML reader: it must parse without error and return the
    // token unchanged.
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        // sync-token is matched by DAV: namespace and name, sync-level by local name only and must
        // read 1, and address-data by the CardDAV namespace.
        if (r.namespaceUri() == QLatin1String("DAV:") && r.name() == QLatin1String("sync-token"))
            token = r.readElementText();
        else if (r.name() == QLatin1String("sync-level"))
            sawLevel = r.readElementText() == QLatin1String("1");
        else if (r.namespaceUri() == QLatin1String(kCardDav) &&
                 r.name() == QLatin1String("address-data"))
            sawAddressData = true;
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    EXPECT_EQ(token.toStdString(), "tok<&>\"'");
    EXPECT_TRUE(sawLevel);
    EXPECT_TRUE(sawAddressData);
    // Without card data requested, address-data appears nowhere in the body.
    EXPECT_EQ(SyncCollectionReport("t", false).indexOf("address-data"), -1);

    const QByteArray multiget = AddressBookMultiget({"/a/b&c.vcf", "/a/d.vcf"});
    // The & in an href must be escaped in the multiget body.
    EXPECT_NE(multiget.indexOf("/a/b&amp;c.vcf"), -1);
    EXPECT_NE(multiget.indexOf("addressbook-multiget"), -1);
    const QByteArray mkcol = MakeAddressBook("Amis & <famille>");
    // The & and the angle brackets of the display name are all escaped in the MKCOL body.
    EXPECT_NE(mkcol.indexOf("Amis &amp; &lt;famille&gt;"), -1);
    EXPECT_NE(mkcol.indexOf("addressbook"), -1);
}

} // namespace
} // namespace kalepo::sync::davxml
