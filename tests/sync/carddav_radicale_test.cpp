// The client against a real CardDAV server: Debian's Radicale on 127.0.0.1, one per test suite
// (each test works in an address book of its own), or one of the test's own where the test stops
// or freezes it.
#include "sync/carddav_client.h"

#include "tests/support/radicale_server.h"
#include "vcard/vcard_reader.h"

#include <gtest/gtest.h>

#include <memory>

namespace kalepo::sync {
namespace {

using testing::RadicaleServer;

constexpr const char* kPassword = "secret";

std::string Card(const std::string& uid, const std::string& name, const std::string& more = {}) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + name + "\r\nN:" + name +
           ";;;;\r\n" + more + "END:VCARD\r\n";
}

// The card's lines as one, whatever line ends and folding the server wrote.
std::string Unfolded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r')
            continue;
        if (text[i] == '\n' && i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t')) {
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

const RemoteCard* Find(const RemoteChanges& changes, const std::string& href) {
    for (const RemoteCard& card : changes.changed) {
        if (card.href == href)
            return &card;
    }
    return nullptr;
}

std::string FailureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const SyncError& error) {
        const std::string what = error.what();
        EXPECT_EQ(what.find(kPassword), std::string::npos) << what;
        return what;
    }
    ADD_FAILURE() << "no failure";
    return {};
}

class CardDavRadicale : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<RadicaleServer>(); }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override { ASSERT_TRUE(server_->running()) << server_->whyNot(); }

    static CardDavOptions Options(const std::string& path, const std::string& user = "alice",
                                  const std::string& password = kPassword) {
        CardDavOptions options;
        options.url = server_->url(path);
        options.user = user;
        options.password = password;
        options.silenceTimeout = std::chrono::seconds(20);
        return options;
    }

    // A client on a new address book of the test's own.
    static std::unique_ptr<CardDavClient> NewBook(const std::string& name,
                                                  CardDavOptions options = Options("/")) {
        auto client = std::make_unique<CardDavClient>(options);
        client->createAddressBook(name);
        return client;
    }

    static std::unique_ptr<RadicaleServer> server_;
};

std::unique_ptr<RadicaleServer> CardDavRadicale::server_;

TEST_F(CardDavRadicale, DiscoversFromTheServerRootAndThePrincipal) {
    const std::string book = NewBook("Découverte")->addressBook();
    for (const char* start : {"/", "/alice/"}) {
        CardDavClient client(Options(start));
        const Discovery found = client.discover();
        EXPECT_EQ(found.homeUrl, server_->url("/alice/")) << start;
        const auto it = std::find_if(found.addressBooks.begin(), found.addressBooks.end(),
                                     [&](const AddressBookInfo& info) { return info.url == book; });
        ASSERT_NE(it, found.addressBooks.end()) << start;
        EXPECT_EQ(it->displayName, "Découverte");
        // Several address books: none is taken for the user.
        EXPECT_EQ(client.addressBook(), "");
    }
}

TEST_F(CardDavRadicale, AnAddressBookUrlIsTakenAsItIs) {
    const std::string book = NewBook("Carnet direct")->addressBook();
    CardDavClient client(Options(book.substr(server_->url("").size())));
    const Discovery found = client.discover();
    ASSERT_EQ(found.addressBooks.size(), 1u);
    EXPECT_EQ(found.addressBooks[0].url, book);
    EXPECT_EQ(found.addressBooks[0].displayName, "Carnet direct");
    EXPECT_EQ(found.homeUrl, "");
    EXPECT_EQ(client.addressBook(), book);
    EXPECT_EQ(client.requestCount(), 1u);
}

TEST_F(CardDavRadicale, MakesAnAddressBookUnderTheHome) {
    CardDavClient client(Options("/"));
    const std::string book = client.createAddressBook("Amis & famille");
    EXPECT_EQ(book.rfind(server_->url("/alice/"), 0), 0u) << book;
    EXPECT_EQ(client.addressBook(), book);
    EXPECT_EQ(client.addressBookPath(), book.substr(server_->url("").size()));
    const Discovery found = CardDavClient(Options("/")).discover();
    const auto it = std::find_if(found.addressBooks.begin(), found.addressBooks.end(),
                                 [&](const AddressBookInfo& info) { return info.url == book; });
    ASSERT_NE(it, found.addressBooks.end());
    EXPECT_EQ(it->displayName, "Amis & famille");
}

TEST_F(CardDavRadicale, WritesAreGuardedByEtags) {
    const auto client = NewBook("Écritures");
    const std::string href = client->addressBookPath() + "jean.vcf";
    const WriteResult made = client->create(href, Card("jean", "Jean"));
    ASSERT_EQ(made.status, WriteResult::Status::Done);
    ASSERT_FALSE(made.etag.empty());
    // Something is there already.
    EXPECT_EQ(client->create(href, Card("jean", "Autre")).status,
              WriteResult::Status::PreconditionFailed);

    const auto fetched = client->fetch(href);
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->href, href);
    EXPECT_EQ(fetched->etag, made.etag);
    EXPECT_NE(Unfolded(fetched->text).find("FN:Jean"), std::string::npos) << fetched->text;

    const WriteResult changed = client->update(href, made.etag, Card("jean", "Jean Dupont"));
    ASSERT_EQ(changed.status, WriteResult::Status::Done);
    EXPECT_NE(changed.etag, made.etag);
    // The ETag the change replaced is stale now, for a change and for a deletion alike.
    EXPECT_EQ(client->update(href, made.etag, Card("jean", "Perdu")).status,
              WriteResult::Status::PreconditionFailed);
    EXPECT_EQ(client->remove(href, made.etag).status, WriteResult::Status::PreconditionFailed);
    EXPECT_NE(Unfolded(client->fetch(href)->text).find("FN:Jean Dupont"), std::string::npos);

    EXPECT_EQ(client->remove(href, changed.etag).status, WriteResult::Status::Done);
    EXPECT_FALSE(client->fetch(href));
    // Already gone is done.
    EXPECT_EQ(client->remove(href, changed.etag).status, WriteResult::Status::Done);
}

TEST_F(CardDavRadicale, ChangesSinceATokenAndNothingChangedInOneRequest) {
    const auto writer = NewBook("Changements");
    const std::string folder = writer->addressBookPath();
    const std::string a = folder + "a.vcf", b = folder + "b.vcf", c = folder + "c.vcf";
    const std::string etagA = writer->create(a, Card("a", "Anne")).etag;
    const std::string etagB = writer->create(b, Card("b", "Bruno")).etag;

    // A later run: the account knows the address book, so there is no discovery.
    CardDavOptions options = Options("/");
    options.addressBook = writer->addressBook();
    CardDavClient client(options);
    const RemoteChanges first = client.changesSince("", {});
    EXPECT_TRUE(first.full);
    EXPECT_EQ(first.changed.size(), 2u);
    ASSERT_TRUE(Find(first, a));
    EXPECT_EQ(Find(first, a)->etag, etagA);
    EXPECT_FALSE(first.newToken.empty());
    EXPECT_EQ(client.requestCount(), 1u);

    std::map<std::string, std::string> known = {{a, etagA}, {b, etagB}};
    const std::size_t before = client.requestCount();
    const RemoteChanges none = client.changesSince(first.newToken, known);
    EXPECT_FALSE(none.full);
    EXPECT_TRUE(none.changed.empty());
    EXPECT_TRUE(none.deleted.empty());
    EXPECT_EQ(client.requestCount() - before, 1u);

    // One change of each kind elsewhere.
    const std::string etagA2 = writer->update(a, etagA, Card("a", "Anne Martin")).etag;
    writer->remove(b, etagB);
    writer->create(c, Card("c", "Chloé"));
    const RemoteChanges some = client.changesSince(none.newToken, known);
    EXPECT_FALSE(some.full);
    ASSERT_EQ(some.changed.size(), 2u);
    ASSERT_TRUE(Find(some, a));
    EXPECT_EQ(Find(some, a)->etag, etagA2);
    EXPECT_NE(Unfolded(Find(some, a)->text).find("FN:Anne Martin"), std::string::npos);
    ASSERT_TRUE(Find(some, c));
    EXPECT_EQ(some.deleted, std::vector<std::string>{b});
    EXPECT_NE(some.newToken, none.newToken);
}

TEST_F(CardDavRadicale, ARefusedTokenGivesAFullListing) {
    const auto client = NewBook("Jeton refusé");
    const std::string folder = client->addressBookPath();
    const std::string etag = client->create(folder + "a.vcf", Card("a", "Anne")).etag;
    client->create(folder + "b.vcf", Card("b", "Bruno"));
    const RemoteChanges changes = client->changesSince(
        "http://radicale.org/ns/sync/0000", {{folder + "a.vcf", etag}, {folder + "gone.vcf", "x"}});
    EXPECT_TRUE(changes.full);
    EXPECT_EQ(changes.unchanged, std::vector<std::string>{folder + "a.vcf"});
    ASSERT_EQ(changes.changed.size(), 1u);
    EXPECT_EQ(changes.changed[0].href, folder + "b.vcf");
    EXPECT_NE(Unfolded(changes.changed[0].text).find("FN:Bruno"), std::string::npos);
    EXPECT_FALSE(changes.newToken.empty());
}

TEST_F(CardDavRadicale, WithoutTheSyncReportEtagsAndMultigetInBatches) {
    const auto writer = NewBook("Sans rapport");
    const std::string folder = writer->addressBookPath();
    std::map<std::string, std::string> known;
    for (const char* name : {"a", "b", "c", "d", "e"})
        known[folder + name + ".vcf"] =
            writer->create(folder + name + ".vcf", Card(name, name)).etag;

    CardDavOptions options = Options("/");
    options.addressBook = writer->addressBook();
    options.useSyncCollection = false;
    options.multigetBatch = 2;
    CardDavClient client(options);
    const RemoteChanges all = client.changesSince("", {});
    EXPECT_TRUE(all.full);
    EXPECT_EQ(all.changed.size(), 5u);
    for (const RemoteCard& card : all.changed)
        EXPECT_EQ(card.etag, known[card.href]) << card.href;
    // One listing of ETags, then three batches.
    EXPECT_EQ(client.requestCount(), 4u);

    writer->update(folder + "c.vcf", known[folder + "c.vcf"], Card("c", "Claire"));
    const std::size_t before = client.requestCount();
    const RemoteChanges one = client.changesSince("", known);
    EXPECT_TRUE(one.full);
    ASSERT_EQ(one.changed.size(), 1u);
    EXPECT_EQ(one.changed[0].href, folder + "c.vcf");
    EXPECT_EQ(one.unchanged.size(), 4u);
    EXPECT_EQ(client.requestCount() - before, 2u);
}

TEST_F(CardDavRadicale, UrlsWithCommasComeBackWhole) {
    const auto client = NewBook("Virgules");
    const std::string href = client->addressBookPath() + "web.vcf";
    const std::string url = "https://example.org/carte?a=1\\,2\\;3&b=x\\,y";
    client->create(href, Card("web", "Web", "URL:" + url + "\r\n"));
    const RemoteChanges changes = client->changesSince("", {});
    const RemoteCard* card = Find(changes, href);
    ASSERT_TRUE(card);
    EXPECT_NE(Unfolded(card->text).find("URL:" + url), std::string::npos) << card->text;
    const std::vector<vcard::Card> cards = vcard::ReadCards(card->text);
    ASSERT_EQ(cards.size(), 1u);
    int urls = 0;
    for (const vcard::Property& property : cards[0].properties) {
        if (property.name != "URL")
            continue;
        ++urls;
        EXPECT_EQ(vcard::Unescape(property.value, cards[0].escapes),
                  "https://example.org/carte?a=1,2;3&b=x,y");
    }
    EXPECT_EQ(urls, 1);
}

TEST_F(CardDavRadicale, APhonesVCard4WithAPhotoIsReadWhole) {
    const auto client = NewBook("Téléphone");
    // The base64 form many phones write: Radicale 3.1 (vobject) keeps it, where it cuts a 4.0
    // data: URI at its comma (on the server, before any client reads it).
    std::string photo;
    for (int i = 0; i < 40; ++i)
        photo += "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+P+/";
    const std::string text = "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:urn:uuid:4fbe8971-0bc3-424c-"
                             "9c26-36c3e1eff6b1\r\nFN:Zoé Martin\r\nN:Martin;Zoé;;;\r\n"
                             "TEL;TYPE=cell;VALUE=uri:tel:+33-6-12-34-56-78\r\nBDAY:19800101\r\n"
                             "PHOTO;ENCODING=b;TYPE=image/png:" +
                             photo + "\r\nEND:VCARD\r\n";
    // A phone's plain PUT, without any condition, at a name of its own.
    HttpSessionOptions phoneOptions;
    phoneOptions.user = "alice";
    phoneOptions.password = kPassword;
    HttpSession phone(phoneOptions);
    const std::string href = client->addressBookPath() + "4fbe8971.vcf";
    const HttpAnswer put = phone.send({"PUT",
                                       QUrl(QString::fromStdString(server_->url(href))),
                                       {{"Content-Type", "text/vcard; charset=utf-8"}},
                                       QByteArray::fromStdString(text)});
    ASSERT_EQ(put.status, 201) << put.body.toStdString();

    const RemoteChanges changes = client->changesSince("", {});
    const RemoteCard* card = Find(changes, href);
    ASSERT_TRUE(card);
    const std::string unfolded = Unfolded(card->text);
    EXPECT_NE(unfolded.find(":" + photo + "\n"), std::string::npos) << card->text;
    EXPECT_NE(unfolded.find("PHOTO;"), std::string::npos) << card->text;
    EXPECT_NE(unfolded.find("FN:Zoé Martin"), std::string::npos);
    EXPECT_NE(unfolded.find("VERSION:4.0"), std::string::npos);
    EXPECT_EQ(Unfolded(client->fetch(href)->text), unfolded);
}

TEST_F(CardDavRadicale, AWrongPasswordIsRefusedOnceWithoutLooping) {
    CardDavClient client(Options("/", "alice", "not-the-password"));
    try {
        client.discover();
        FAIL() << "accepted";
    } catch (const AuthenticationRefused& error) {
        EXPECT_STREQ(error.what(), "Identifiant ou mot de passe refusé par le serveur");
    }
    // The well-known redirect, then the refusal: never asked again.
    EXPECT_LE(client.requestCount(), 2u);
}

TEST_F(CardDavRadicale, AnotherUsersAddressBookIsForbidden) {
    const std::string bobs =
        NewBook("Carnet de Bob", Options("/", "bob", "bob-secret"))->addressBook();
    CardDavOptions options = Options("/");
    options.addressBook = bobs;
    CardDavClient client(options);
    const std::string what = FailureOf([&] { client.changesSince("", {}); });
    EXPECT_NE(what.find("403"), std::string::npos) << what;
    EXPECT_NE(what.find("refuse l'accès"), std::string::npos) << what;
    EXPECT_EQ(client.requestCount(), 1u);
}

// A server that goes away or freezes in the middle of a sync ends it with an error, never a hang.
TEST(CardDavRadicaleGone, AServerStoppedOrFrozenMidSyncIsAnError) {
    for (const bool frozen : {false, true}) {
        RadicaleServer server;
        ASSERT_TRUE(server.running()) << server.whyNot();
        CardDavOptions options;
        options.url = server.url("/");
        options.user = "alice";
        options.password = kPassword;
        options.silenceTimeout = std::chrono::milliseconds(800);
        CardDavClient client(options);
        client.createAddressBook("Interrompu");
        const std::string href = client.addressBookPath() + "a.vcf";
        const std::string etag = client.create(href, Card("a", "Anne")).etag;
        const RemoteChanges changes = client.changesSince("", {});
        if (frozen)
            server.pause();
        else
            server.stop();
        const std::string what = FailureOf([&] { client.update(href, etag, Card("a", "Anne B")); });
        EXPECT_NE(what.find(frozen ? "ne répond plus" : "Impossible de joindre"), std::string::npos)
            << what;
        EXPECT_NE(FailureOf([&] { client.changesSince(changes.newToken, {{href, etag}}); }), "");
    }
}

} // namespace
} // namespace kalepo::sync
