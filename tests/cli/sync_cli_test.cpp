// kalepo-cli sync against a real CardDAV server (Radicale, started by each test on loopback),
// driven through the shell as a user's script would: two computers' pairs converging through one
// address book, a phone's card and its edits, conflicts, deletions, a run killed half-way, a
// refused password and a certificate of the test's own.

#include "directory/directory_file.h"
#include "tests/support/cli_run.h"
#include "tests/support/radicale_server.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace kalepo {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::RadicaleServer;
using testing::ReadFileBytes;
using testing::RunCli;
using testing::TempFolder;
using testing::WriteFileBytes;

class SyncCli : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.running())
            GTEST_SKIP() << "Radicale: " << server.whyNot();
        WriteFileBytes(folder.file("pw"), "secret\n");
        fs::create_directories(folder.path() / "a");
        fs::create_directories(folder.path() / "b");
    }

    std::string pair(const std::string& name) const { return folder.file(name); }

    // A pair made of an outline: each title gets "pro TITLE" as its work number.
    void makePair(const std::string& name, std::string_view outline) {
        DirectoryTree tree = ParseOutline(outline);
        for (long long i = 0; i < static_cast<long long>(tree.EntryCount()); ++i) {
            auto record = std::make_unique<EntryRecord>();
            record->TelPro.assign("pro " + tree.NodeAtIndex(i)->title());
            tree.SetRecord(tree.NodeAtIndex(i), std::move(record));
        }
        SaveDirectory(tree, pair(name));
    }

    CliRun sync(const std::string& name, const std::string& more = "") {
        return RunCli(KALEPO_CLI,
                      "sync " + pair(name) + " --url " + server.url() +
                          " --user alice --password-file " + folder.file("pw") + " " + more,
                      folder);
    }

    DirectoryTree load(const std::string& name) { return LoadDirectory(pair(name)); }

    static std::string Shape(const DirectoryTree& tree) {
        std::string shape;
        for (std::size_t i = 0; i < tree.EntryCount(); ++i) {
            const DirectoryNode* node = tree.NodeAtIndex(static_cast<long long>(i));
            shape += (shape.empty() ? "" : " ") + std::string(node->level(), '.') + node->title();
        }
        return shape;
    }

    const DirectoryNode* node(const DirectoryTree& tree, std::string_view title) {
        for (std::size_t i = 0; i < tree.EntryCount(); ++i)
            if (tree.NodeAtIndex(static_cast<long long>(i))->title() == title)
                return tree.NodeAtIndex(static_cast<long long>(i));
        ADD_FAILURE() << "no entry " << title;
        return nullptr;
    }

    void setMobile(const std::string& name, std::string_view title, std::string_view number) {
        DirectoryTree tree = load(name);
        const DirectoryNode* entry = node(tree, title);
        auto record = std::make_unique<EntryRecord>(entry->record());
        record->TelMobile.assign(number);
        tree.SetRecord(const_cast<DirectoryNode*>(entry), std::move(record));
        SaveDirectory(tree, pair(name));
    }

    std::size_t cardsOnServer() const { return server.cardCount(); }

    // A request as a phone's contacts app sends it, through Python's standard library.
    int phone(const std::string& method, const std::string& path, const std::string& body = "") {
        WriteFileBytes(folder.file("body.vcf"), body);
        const std::string script =
            "import base64,sys,urllib.request as u\n"
            "r=u.Request(sys.argv[1],method=sys.argv[2],data=open(sys.argv[3],'rb').read() or None)\n"
            "r.add_header('Authorization','Basic '+base64.b64encode(b'alice:secret').decode())\n"
            "r.add_header('Content-Type','text/vcard; charset=utf-8')\n"
            "try:\n print(u.urlopen(r).read().decode())\n"
            "except u.HTTPError as e:\n print(e.code); sys.exit(1)\n";
        WriteFileBytes(folder.file("phone.py"), script);
        const std::string command = "/usr/bin/python3 " + folder.file("phone.py") + " '" +
                                    server.url(path) + "' " + method + " " +
                                    folder.file("body.vcf") + " >" + folder.file("phone.out") +
                                    " 2>&1";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // The address book the first sync of pair "a/amis.kxt" made, from its state file.
    std::string addressBookPath() {
        const std::string state = ReadFileBytes(folder.file("a/amis.kxs"));
        const auto at = state.find(server.url("/alice/"));
        EXPECT_NE(at, std::string::npos);
        const auto end = state.find('\t', at);
        const std::size_t base = server.url("").size();
        return state.substr(at + base, end - at - base);
    }

    RadicaleServer server;
    TempFolder folder;
};

// Two computers' pairs, one address book: what one side has the other gets, tree and fields,
// and the password lands nowhere on disk.
TEST_F(SyncCli, TwoPairsConvergeThroughOneAddressBook) {
    makePair("a/amis.kxt", "Famille\n\tAnne\n\tBruno\nTravail\n\tChef");
    const CliRun first = sync("a/amis.kxt");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.err.find("Cartes : 5 ajoutées"), std::string::npos) << first.err;
    EXPECT_EQ(cardsOnServer(), 5u);

    makePair("b/amis.kxt", "");
    const CliRun second = sync("b/amis.kxt");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(Shape(load("b/amis.kxt")), "Famille .Anne .Bruno Travail .Chef");
    EXPECT_EQ(node(load("b/amis.kxt"), "Chef")->record().TelPro.text(), "pro Chef");

    // Later runs keep the account: no --url, no --user.
    setMobile("b/amis.kxt", "Anne", "06 11");
    const CliRun kept = RunCli(KALEPO_CLI,
                               "sync " + pair("b/amis.kxt") + " --password-file " +
                                   folder.file("pw"),
                               folder);
    ASSERT_EQ(kept.status, 0) << kept.err;
    ASSERT_EQ(sync("a/amis.kxt").status, 0);
    EXPECT_EQ(node(load("a/amis.kxt"), "Anne")->record().TelMobile.text(), "06 11");
    EXPECT_EQ(cardsOnServer(), 5u);
    for (const char* state : {"a/amis.kxs", "b/amis.kxs"})
        EXPECT_EQ(ReadFileBytes(folder.file(state)).find("secret"), std::string::npos);
}

// Both sides change one entry: different fields merge, the same field keeps Kalepo's value and
// the server's beside it, and the tool says so with exit status 3.
TEST_F(SyncCli, ConflictsAreKeptBothWaysAndReported) {
    makePair("a/amis.kxt", "Anne");
    ASSERT_EQ(sync("a/amis.kxt").status, 0);
    makePair("b/amis.kxt", "");
    ASSERT_EQ(sync("b/amis.kxt").status, 0);
    setMobile("b/amis.kxt", "Anne", "06 BB");
    ASSERT_EQ(sync("b/amis.kxt").status, 0);
    setMobile("a/amis.kxt", "Anne", "06 AA");

    const CliRun run = sync("a/amis.kxt");
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find("Conflit : Anne"), std::string::npos) << run.err;
    const DirectoryTree a = load("a/amis.kxt");
    ASSERT_EQ(a.EntryCount(), 2u);
    EXPECT_EQ(node(a, "Anne")->record().TelMobile.text(), "06 AA");
    const DirectoryNode* copy = a.NodeAtIndex(1);
    EXPECT_EQ(copy->title().rfind("Anne (version du serveur ", 0), 0u) << copy->title();
    EXPECT_EQ(copy->record().TelMobile.text(), "06 BB");
}

// A phone adds a vCard 4.0 card with a photo, a birthday and an organisation; Kalepo places it
// by its categories, and after Kalepo changes a number the card keeps all it had.
TEST_F(SyncCli, APhonesCardKeepsWhatKalepoDoesNotMap) {
    makePair("a/amis.kxt", "Amis\n\tAnne");
    ASSERT_EQ(sync("a/amis.kxt").status, 0);
    const std::string book = addressBookPath();
    ASSERT_EQ(phone("PUT", book + "phone-1.vcf",
                    "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:phone-1\r\nFN:Zoé Martin\r\n"
                    "N:Martin;Zoé;;;\r\nTEL;TYPE=cell:+33 6 12 34 56 78\r\n"
                    "ORG:Mairie\r\nBDAY:19960415\r\nCATEGORIES:Amis\r\n"
                    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQ==\r\nEND:VCARD\r\n"),
              0)
        << book << "\n"
        << ReadFileBytes(folder.file("phone.out"));
    ASSERT_EQ(sync("a/amis.kxt").status, 0);
    EXPECT_EQ(Shape(load("a/amis.kxt")), "Amis .Anne .Zo\xE9 Martin");
    const DirectoryNode* zoe = node(load("a/amis.kxt"), "Zo\xE9 Martin");
    EXPECT_EQ(zoe->record().TelMobile.text(), "+33 6 12 34 56 78");
    EXPECT_EQ(zoe->record().Notes.text(), ""); // a sync is no import: nothing into the notes

    setMobile("a/amis.kxt", "Zo\xE9 Martin", "06 00");
    ASSERT_EQ(sync("a/amis.kxt").status, 0);
    ASSERT_EQ(phone("GET", book + "phone-1.vcf"), 0);
    const std::string card = ReadFileBytes(folder.file("phone.out"));
    EXPECT_NE(card.find("06 00"), std::string::npos) << card;
    EXPECT_EQ(card.find("+33 6 12 34 56 78"), std::string::npos) << card;
    for (const char* kept : {"ORG:Mairie", "BDAY:19960415", "/9j/4AAQSkZJRgABAQ=="})
        EXPECT_NE(card.find(kept), std::string::npos) << kept << "\n" << card;

    // The phone deletes it: gone from Kalepo too.
    ASSERT_EQ(phone("DELETE", book + "phone-1.vcf"), 0);
    ASSERT_EQ(sync("a/amis.kxt").status, 0);
    EXPECT_EQ(Shape(load("a/amis.kxt")), "Amis .Anne");
}

// --dry-run says what would change and changes nothing; a sync that would delete more than 50
// cards stops before anything, unless allowed.
TEST_F(SyncCli, DryRunAndTheDeletionGuard) {
    std::string many = "Groupe";
    for (int i = 0; i < 60; ++i)
        many += "\n\tContact " + std::to_string(i);
    makePair("a/amis.kxt", many);
    const std::string before = ReadFileBytes(pair("a/amis.kxt"));
    const CliRun dry = sync("a/amis.kxt", "--dry-run");
    ASSERT_EQ(dry.status, 0) << dry.err;
    EXPECT_NE(dry.out.find("Cartes : 61 ajoutées"), std::string::npos) << dry.out;
    EXPECT_EQ(cardsOnServer(), 0u);
    EXPECT_EQ(ReadFileBytes(pair("a/amis.kxt")), before);

    ASSERT_EQ(sync("a/amis.kxt").status, 0);
    EXPECT_EQ(cardsOnServer(), 61u);
    makePair("a/amis.kxt", "Groupe");
    const CliRun guarded = sync("a/amis.kxt");
    EXPECT_EQ(guarded.status, 1);
    EXPECT_NE(guarded.err.find("arrêtée"), std::string::npos) << guarded.err;
    EXPECT_EQ(cardsOnServer(), 61u);
    const CliRun allowed = sync("a/amis.kxt", "--allow-deletions");
    EXPECT_EQ(allowed.status, 0) << allowed.err;
    EXPECT_EQ(cardsOnServer(), 1u);
}

// A run killed half-way (SIGKILL, between two requests) resumes at the next run: every entry
// on the server once, none twice, and another pair gets them all.
TEST_F(SyncCli, ARunKilledHalfWayResumesWithoutDuplicates) {
    std::string many = "Groupe";
    for (int i = 0; i < 300; ++i)
        many += "\n\tContact " + std::to_string(i);
    makePair("a/amis.kxt", many);
    const std::string storage = (server.folder() / "storage").string();
    // Killed once 40 cards are on the server, as the system would kill it.
    WriteFileBytes(folder.file("kill.sh"),
                   std::string(KALEPO_CLI) + " sync " + pair("a/amis.kxt") + " --url " +
                       server.url() + " --user alice --password-file " + folder.file("pw") +
                       " & p=$!\nn=0\nwhile [ $n -lt 1000 ]; do\n c=$(find " + storage +
                       " -name '*.vcf' -not -path '*Radicale.cache*' 2>/dev/null | wc -l)\n"
                       " [ $c -ge 40 ] && break\n sleep 0.01\n n=$((n+1))\ndone\n"
                       "kill -9 $p\nwait $p\nexit 0\n");
    RunCli("sh", folder.file("kill.sh"), folder);
    const std::size_t killedAt = cardsOnServer();
    EXPECT_GE(killedAt, 40u);
    EXPECT_LT(killedAt, 301u);

    const CliRun resumed = sync("a/amis.kxt");
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(cardsOnServer(), 301u);
    EXPECT_EQ(load("a/amis.kxt").EntryCount(), 301u);
    makePair("b/amis.kxt", "");
    ASSERT_EQ(sync("b/amis.kxt").status, 0);
    EXPECT_EQ(load("b/amis.kxt").EntryCount(), 301u);
}

// --list-address-books says every address book of the account, "URL<tab>NAME", and changes
// nothing: no state beside the pair, no book made. A name's control characters, which would
// break the line, come out as "?"; a refused password fails as a sync does.
TEST_F(SyncCli, ListAddressBooksNamesEveryBookAndChangesNothing) {
    makePair("a/amis.kxt", "Anne");
    ASSERT_EQ(sync("a/amis.kxt").status, 0);
    const std::string amis = server.url(addressBookPath());
    ASSERT_EQ(phone("MKCOL", "/alice/bureau/",
                    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                    "<D:mkcol xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\">"
                    "<D:set><D:prop><D:resourcetype><D:collection/><C:addressbook/>"
                    "</D:resourcetype><D:displayname>Bureau&#9;2\u00e9</D:displayname>"
                    "</D:prop></D:set></D:mkcol>"),
              0)
        << ReadFileBytes(folder.file("phone.out"));
    makePair("b/perso.kxt", "Zo\xE9");
    const std::string before = ReadFileBytes(pair("b/perso.kxt"));

    const CliRun list = sync("b/perso.kxt", "--list-address-books");
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find(amis + "\tamis\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find(server.url("/alice/bureau/") + "\tBureau?2\u00e9\n"),
              std::string::npos)
        << list.out;
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 2) << list.out;
    EXPECT_FALSE(fs::exists(pair("b/perso.kxs")));
    EXPECT_EQ(ReadFileBytes(pair("b/perso.kxt")), before);
    EXPECT_EQ(cardsOnServer(), 1u);

    WriteFileBytes(folder.file("pw"), "wrong\n");
    const CliRun refused = sync("b/perso.kxt", "--list-address-books");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("Identifiant ou mot de passe refusé par le serveur"),
              std::string::npos)
        << refused.err;
}

// A refused password is said once, with status 1, and nothing changes.
TEST_F(SyncCli, ARefusedPasswordFailsOnce) {
    makePair("a/amis.kxt", "Anne");
    WriteFileBytes(folder.file("pw"), "wrong\n");
    const CliRun run = sync("a/amis.kxt");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Identifiant ou mot de passe refusé par le serveur"), std::string::npos)
        << run.err;
    EXPECT_EQ(cardsOnServer(), 0u);
}

// Over HTTPS with a certificate the system does not know: refused with its fingerprint, then
// trusted for that one certificate, kept in the account.
TEST(SyncCliHttps, ACertificateOfItsOwnIsTrustedOnlyOnceSeen) {
    RadicaleServer server(RadicaleServer::Options{.https = true});
    if (!server.running())
        GTEST_SKIP() << "Radicale: " << server.whyNot();
    TempFolder folder;
    WriteFileBytes(folder.file("pw"), "secret\n");
    SaveDirectory(ParseOutline("Anne"), folder.file("amis.kxt"));
    const std::string args = "sync " + folder.file("amis.kxt") + " --url " + server.url() +
                             " --user alice --password-file " + folder.file("pw");
    const CliRun refused = RunCli(KALEPO_CLI, args, folder);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("--trust-certificate " + server.certificateSha256()),
              std::string::npos)
        << refused.err;
    const CliRun trusted =
        RunCli(KALEPO_CLI, args + " --trust-certificate " + server.certificateSha256(), folder);
    EXPECT_EQ(trusted.status, 0) << trusted.err;
    const CliRun again = RunCli(KALEPO_CLI,
                                "sync " + folder.file("amis.kxt") + " --password-file " +
                                    folder.file("pw"),
                                folder);
    EXPECT_EQ(again.status, 0) << again.err;
}

} // namespace
} // namespace kalepo
