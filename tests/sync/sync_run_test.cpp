// Whole syncs against an address book in memory: each side's changes reach the other, both
// sides' changes merge, nothing is lost and nothing is made twice.

#include "sync/card_content.h"
#include "sync/entry_content.h"
#include "tests/sync/sync_test_support.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace kalepo::sync {
namespace {

using namespace testing;

// Tests that run whole syncs between an in-memory directory tree and a fake card server that a
// simulated phone also edits. Each test builds a Side from an outline, syncs it with the server,
// changes one or both sides, and syncs again. It then checks the SyncOutcome counts, the dumped
// tree and the server's cards. ExpectBothSidesAlike compares the server's dump with the tree's
// projection after most runs. The deletion guard and the edit table are parameterized suites.
constexpr std::size_t kTelPrive = 0, kTelMobile = 3, kMail = 4, kNotes = 7;
// The outline format is one title per line, with a tab per level of depth. So kBase has two
// folders: Amis holds Jean and Paul, and Travail holds Luc. That makes five entries, and five
// cards once synced.
constexpr const char* kBase = "Amis\n\tJean\n\tPaul\nTravail\n\tLuc\n";

// Only the tree is built; the other members start empty, so the side has no sync state yet. That
// is why its first Sync treats every entry as new.
Side NewSide(std::string_view outline) {
    return Side{Tree(outline), {}, {}};
}

// The server and a directory synced with it once.
struct Synced {
    FakeCardServer server;
    Side side = NewSide(kBase);
    // Syncing in the constructor means each test using Synced starts with the server holding
    // kBase's five cards. The side also already has a state recording them, so later syncs only
    // see the changes a test makes.
    Synced() { Sync(side, server); }
};

void ExpectBothSidesAlike(const Side& side, const FakeCardServer& server) {
    // The two sides match when the server's dump equals the tree's projection. Tests call this
    // after a sync to prove it left neither side behind.
    EXPECT_EQ(ServerDump(server), Projection(side.tree));
}

// The phone's edit of one line of a card (by the card's title).
void PhoneSets(FakeCardServer& server, std::string_view title, std::string_view start,
               std::string_view line) {
    // An empty href means no card on the server has this title. The ASSERT then ends only this
    // helper, and the failure is reported with the title.
    const std::string href = HrefOf(server, title);
    ASSERT_FALSE(href.empty()) << title;
    server.PhoneEdit(href, [&](std::string text) {
        std::string edited = ReplaceLine(text, start, line);
        // The baseline is ReplaceLine's output for a start no line begins with. If the real edit
        // equals it, start matched no line, and the line is inserted just before END:VCARD
        // instead. For example, Jean's card has no EMAIL line, so "EMAIL:j@x" gets added.
        if (edited == ReplaceLine(text, "\x01", "")) // nothing replaced: added
            edited = ReplaceLine(text, "END:VCARD", std::string(line) + "\r\nEND:VCARD");
        return edited;
    });
}

TEST(SyncRun, TheFirstSyncSendsTheTreeAndTheNextFindsNothingToDo) {
    FakeCardServer server;
    Side side = NewSide(kBase);
    const SyncOutcome first = Sync(side, server);
    // SideCounts read added, changed, deleted, as the member checks elsewhere in the file use
    // them. The tree's five entries become five new cards, and nothing comes back into the tree.
    EXPECT_EQ(first.cards, (SideCounts{5, 0, 0}));
    EXPECT_EQ(first.entries, (SideCounts{0, 0, 0}));
    ExpectBothSidesAlike(side, server);
    // Each card names its parent by UID and its rank among its siblings.
    const CardReading luc = ReadCard(*server.Text(HrefOf(server, "Luc")));
    const CardReading travail = ReadCard(*server.Text(HrefOf(server, "Travail")));
    EXPECT_EQ(luc.place.parentUid, travail.uid);
    // Order is the rank among siblings, counted from 0. Luc is Travail's only child, so its order
    // is 0. Travail is second at the top level, so its order is 1, and Paul, second under Amis,
    // also has order 1.
    EXPECT_EQ(luc.place.order, 0u);
    EXPECT_EQ(travail.place.order, 1u);
    EXPECT_EQ(ReadCard(*server.Text(HrefOf(server, "Paul"))).place.order, 1u);
    // The state keeps one record per synced entry: 5 for kBase.
    EXPECT_EQ(side.state.entries.size(), 5u);

    const std::size_t requests = server.requests();
    const std::string tree = Dump(side.tree);
    const SyncOutcome second = Sync(side, server);
    // With nothing changed since the first sync, the second makes exactly one server request and
    // reads no card.
    EXPECT_EQ(server.requests() - requests, 1u);
    EXPECT_EQ(second.cards, (SideCounts{}));
    EXPECT_EQ(second.entries, (SideCounts{}));
    EXPECT_EQ(Dump(side.tree), tree);
}

TEST(SyncRun, AnEmptyTreeGetsTheServersCardsInTheirPlacesAndOrder) {
    FakeCardServer server;
    // Seven entries: Zed, Amis, Paul, Jean, Enfant, Anne and Travail. Enfant is two levels deep,
    // and the top-level order is deliberately not alphabetical.
    Side first = NewSide("Zed\nAmis\n\tPaul\n\tJean\n\t\tEnfant\n\tAnne\nTravail\n");
    Sync(first, server);
    Side second = NewSide("");
    const SyncOutcome outcome = Sync(second, server);
    // The empty tree gets all seven entries from the server and sends no card back. The dump
    // equality proves both nesting and sibling order were rebuilt.
    EXPECT_EQ(outcome.entries, (SideCounts{7, 0, 0}));
    EXPECT_EQ(outcome.cards, (SideCounts{}));
    EXPECT_EQ(Dump(second.tree), Dump(first.tree));
}

TEST(SyncRun, CardsMadeElsewhereGoWhereTheirCategoriesSay) {
    FakeCardServer server;
    const std::string zoe =
        PhoneCard("p1", "Zoé", {"CATEGORIES:Famille/Cousins", "TEL;TYPE=cell:06"});
    server.PhonePut("/dav/alice/contacts/p1.vcf", zoe);
    server.PhonePut("/dav/alice/contacts/p2.vcf", PhoneCard("p2", "Max", {"TEL:01"}));
    Side side = NewSide("Famille\n");
    const SyncOutcome outcome = Sync(side, server);
    // Each dump line is dots for depth, the title, then the fields by index separated by bars.
    // Trailing empty fields are left out. Zoé's cell number lands in field 3 (kTelMobile) under a
    // newly made Cousins folder. Max has no category, so he goes to the top level.
    EXPECT_EQ(Dump(side.tree), "Famille|Famille\n.Cousins\n..Zo\xE9||||06\nMax|01\n");
    EXPECT_EQ(outcome.entries.added, 3u) << "Zoé, Max and the folder her path named";
    // Only the folders' cards are written. Famille existed locally but had no card yet, and
    // Cousins was made from Zoé's path.
    EXPECT_EQ(outcome.cards.added, 2u) << "Famille and Cousins";
    EXPECT_EQ(*server.Text("/dav/alice/contacts/p1.vcf"), zoe) << "no need to write it";

    // Where no place is named, a caller may choose an entry for them.
    FakeCardServer other;
    other.PhonePut("/dav/alice/contacts/p2.vcf", PhoneCard("p2", "Max", {"TEL:01"}));
    Side elsewhere = NewSide("");
    SyncOptions options;
    // With fallbackTitle set, a card naming no category goes under an entry of that title instead
    // of the top level.
    options.fallbackTitle = "T\xE9l\xE9phone";
    Sync(elsewhere, other, options);
    EXPECT_EQ(Dump(elsewhere.tree), "T\xE9l\xE9phone\n.Max|01\n");
}

TEST(SyncRun, BothSidesFullAtTheFirstSyncMakeNoDuplicate) {
    Synced synced;
    FakeCardServer& server = synced.server;
    // Another computer with the same directory, which never synced: one field more, one entry
    // more; the phone added a card meanwhile.
    Side other = NewSide(kBase);
    SetField(other.tree, "Amis/Jean", kMail, "jean@exemple.fr");
    other.tree.AddChildEntry(nullptr, "Eve", std::make_unique<EntryRecord>());
    server.PhonePut("/dav/alice/contacts/zoe.vcf", PhoneCard("zoe", "Zoé", {"TEL:09"}));
    const SyncOutcome outcome = Sync(other, server);
    // Eve is the one card added, and Jean's new mail is the one card changed. Zoé is the one entry
    // added. The four matching entries are paired with existing cards rather than sent again,
    // hence 7 cards and 7 entries.
    EXPECT_EQ(outcome.cards, (SideCounts{1, 1, 0}));
    EXPECT_EQ(outcome.entries, (SideCounts{1, 0, 0}));
    EXPECT_TRUE(outcome.conflicts.empty());
    EXPECT_EQ(server.CardCount(), 7u);
    EXPECT_EQ(other.tree.EntryCount(), 7u);
    ExpectBothSidesAlike(other, server);
}

// One row of the Edits table. A null local or phone function means that side is left as it was.
// The tree field is the expected dump after the sync.
struct EditCase {
    const char* name;
    std::function<void(DirectoryTree&)> local;
    std::function<void(FakeCardServer&)> phone;
    const char* tree; // the tree after the sync
};

class Edits : public ::testing::TestWithParam<EditCase> {};

// Each case starts from a fresh Synced pair and applies the local edit before the phone edit.
// After one sync the tree must match the expected dump and the server. A second sync must then
// find nothing left to do, so that no edit is sent back and forth.
TEST_P(Edits, ReachTheOtherSide) {
    Synced synced;
    const EditCase& c = GetParam();
    if (c.local)
        c.local(synced.side.tree);
    if (c.phone)
        c.phone(synced.server);
    Sync(synced.side, synced.server);
    EXPECT_EQ(Dump(synced.side.tree), c.tree);
    ExpectBothSidesAlike(synced.side, synced.server);
    // And the next sync has nothing left to do.
    const SyncOutcome again = Sync(synced.side, synced.server);
    EXPECT_EQ(again.cards, (SideCounts{}));
    EXPECT_EQ(again.entries, (SideCounts{}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Edits,
    ::testing::Values(
        EditCase{"LocalField", [](DirectoryTree& t) { SetField(t, "Amis/Jean", kMail, "j@x"); },
                 nullptr, "Amis|Amis\n.Jean|Jean||||j@x\n.Paul|Paul\nTravail|Travail\n.Luc|Luc\n"},
        EditCase{"PhoneField", nullptr,
                 [](FakeCardServer& s) { PhoneSets(s, "Jean", "EMAIL", "EMAIL:j@x"); },
                 "Amis|Amis\n.Jean|Jean||||j@x\n.Paul|Paul\nTravail|Travail\n.Luc|Luc\n"},
        EditCase{"LocalRename", [](DirectoryTree& t) { t.SetTitle(Find(t, "Amis"), "Copains"); },
                 nullptr, "Copains|Amis\n.Jean|Jean\n.Paul|Paul\nTravail|Travail\n.Luc|Luc\n"},
        EditCase{"PhoneRename", nullptr,
                 [](FakeCardServer& s) { PhoneSets(s, "Paul", "FN:", "FN:Paulo"); },
                 "Amis|Amis\n.Jean|Jean\n.Paulo|Paul\nTravail|Travail\n.Luc|Luc\n"},
        EditCase{"LocalMove",
                 [](DirectoryTree& t) { t.MoveNode(Find(t, "Amis/Paul"), Find(t, "Travail")); },
                 nullptr, "Amis|Amis\n.Jean|Jean\nTravail|Travail\n.Luc|Luc\n.Paul|Paul\n"},
        EditCase{"LocalReorder",
                 [](DirectoryTree& t) {
                     // The list gives, for each new position, the old index: {1, 0} puts Paul
                     // before Jean.
                     t.ReorderChildren(Find(t, "Amis"), {1, 0});
                 },
                 nullptr, "Amis|Amis\n.Paul|Paul\n.Jean|Jean\nTravail|Travail\n.Luc|Luc\n"},
        EditCase{"LocalDelete", [](DirectoryTree& t) { t.DeleteEntry(Find(t, "Amis")); }, nullptr,
                 "Travail|Travail\n.Luc|Luc\n"},
        EditCase{"PhoneDelete", nullptr, [](FakeCardServer& s) { s.PhoneErase(HrefOf(s, "Luc")); },
                 "Amis|Amis\n.Jean|Jean\n.Paul|Paul\nTravail|Travail\n"},
        EditCase{"PhoneDeletesAParentAndItsChildren", nullptr,
                 [](FakeCardServer& s) {
                     // Children are erased before their parent, so no card is left naming an
                     // erased parent. The whole Amis folder then disappears from the tree.
                     s.PhoneErase(HrefOf(s, "Jean"));
                     s.PhoneErase(HrefOf(s, "Paul"));
                     // Erasing only the parent card happens in the next case: there the tree stays
                     // whole and the sides still end alike, so the Amis folder is kept.
                     s.PhoneErase(HrefOf(s, "Amis"));
                 },
                 "Travail|Travail\n.Luc|Luc\n"},
        EditCase{"PhoneDeletesAParentOnly", nullptr,
                 [](FakeCardServer& s) { s.PhoneErase(HrefOf(s, "Amis")); },
                 "Amis|Amis\n.Jean|Jean\n.Paul|Paul\nTravail|Travail\n.Luc|Luc\n"},
        EditCase{"LocalAdd",
                 [](DirectoryTree& t) {
                     // An entry made locally with an empty record shows in the dump with no fields
                     // at all.
                     t.AddChildEntry(Find(t, "Travail"), "Max", std::make_unique<EntryRecord>());
                 },
                 nullptr, "Amis|Amis\n.Jean|Jean\n.Paul|Paul\nTravail|Travail\n.Luc|Luc\n.Max\n"},
        EditCase{"PhoneAdd", nullptr,
                 [](FakeCardServer& s) {
                     // CATEGORIES places the new card under Travail. Its NOTE lands in field 7
                     // (kNotes), which is why seven empty fields precede it in the expected dump.
                     s.PhonePut("/dav/alice/contacts/x.vcf",
                                PhoneCard("x", "Max", {"CATEGORIES:Travail", "NOTE:nouveau"}));
                 },
                 "Amis|Amis\n.Jean|Jean\n.Paul|Paul\nTravail|Travail\n.Luc|Luc\n"
                 ".Max||||||||nouveau\n"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(SyncRun, ChangesOfDifferentFieldsAreMerged) {
    Synced synced;
    // The local side and the phone each change a different field of Jean.
    SetField(synced.side.tree, "Amis/Jean", kTelMobile, "06 01");
    PhoneSets(synced.server, "Jean", "EMAIL", "EMAIL:j@x");
    const SyncOutcome outcome = Sync(synced.side, synced.server);
    // One entry needed a merge. It takes the mobile number from here and the mail from the phone,
    // and raises no conflict.
    EXPECT_EQ(outcome.merged, 1u);
    EXPECT_TRUE(outcome.conflicts.empty());
    EXPECT_EQ(ContentOf(*Find(synced.side.tree, "Amis/Jean")).fields[kMail], "j@x");
    EXPECT_EQ(ContentOf(*Find(synced.side.tree, "Amis/Jean")).fields[kTelMobile], "06 01");
    ExpectBothSidesAlike(synced.side, synced.server);
}

TEST(SyncRun, TheSameFieldChangedBothWaysKeepsTheServersVersionBeside) {
    Synced synced;
    SetField(synced.side.tree, "Amis/Jean", kTelPrive, "01 Kalepo");
    // The phone's home voice number maps to field 0, the same field changed locally, with a
    // different value.
    PhoneSets(synced.server, "Jean", "TEL", "TEL;TYPE=home,voice:01 Phone");
    const SyncOutcome outcome = Sync(synced.side, synced.server);
    ASSERT_EQ(outcome.conflicts.size(), 1u);
    EXPECT_EQ(outcome.conflicts[0].entry, (TitlePathBytes{"Amis", "Jean"}));
    // The conflict names Jean's path and the display name of the clashing field.
    EXPECT_EQ(outcome.conflicts[0].fields, std::vector<std::string>{"Tel privé"});
    EXPECT_EQ(outcome.conflicts[0].serverCopyTitle, "Jean (version du serveur 2024-05-06 07-08)");
    // The local value stays on Jean. The server's version becomes a new sibling entry right after
    // it, titled as serverCopyTitle, and that copy is synced too, so both sides still match.
    EXPECT_EQ(Dump(synced.side.tree),
              "Amis|Amis\n.Jean|01 Kalepo\n.Jean (version du serveur 2024-05-06 07-08)|01 Phone\n"
              ".Paul|Paul\nTravail|Travail\n.Luc|Luc\n");
    ExpectBothSidesAlike(synced.side, synced.server);
}

TEST(SyncRun, BothSidesChangedToTheSameValueIsNoConflict) {
    Synced synced;
    SetField(synced.side.tree, "Amis/Jean", kTelPrive, "01 99");
    // Both sides end on the same value, so no conflict and no extra copy are made: the tree keeps
    // 5 entries.
    PhoneSets(synced.server, "Jean", "TEL", "TEL;TYPE=home,voice:01 99");
    const SyncOutcome outcome = Sync(synced.side, synced.server);
    EXPECT_TRUE(outcome.conflicts.empty());
    EXPECT_EQ(synced.side.tree.EntryCount(), 5u);
    ExpectBothSidesAlike(synced.side, synced.server);
}

TEST(SyncRun, AnEntryDeletedHereAndChangedOnThePhoneComesBack) {
    Synced synced;
    // The whole folder is deleted here; the phone changed one card in it.
    synced.side.tree.DeleteEntry(Find(synced.side.tree, "Amis"));
    PhoneSets(synced.server, "Jean", "EMAIL", "EMAIL:j@x");
    const SyncOutcome outcome = Sync(synced.side, synced.server);
    // Jean's phone change wins over the local deletion, so Jean comes back with his mail. Amis
    // comes back too, as his parent.
    EXPECT_EQ(Dump(synced.side.tree), "Amis|Amis\n.Jean|Jean||||j@x\nTravail|Travail\n.Luc|Luc\n");
    // Paul was unchanged on the phone, so the local deletion removes his card.
    EXPECT_EQ(outcome.cards.deleted, 1u) << "Paul, unchanged, goes";
    EXPECT_FALSE(outcome.restored.empty());
    ExpectBothSidesAlike(synced.side, synced.server);
}

TEST(SyncRun, ACardDeletedOnThePhoneAndChangedHereComesBack) {
    Synced synced;
    SetField(synced.side.tree, "Amis/Jean", kNotes, "gardé");
    // The phone erases Jean's card after Jean's notes were changed here.
    synced.server.PhoneErase(HrefOf(synced.server, "Jean"));
    const SyncOutcome outcome = Sync(synced.side, synced.server);
    // The local change wins: Jean's card is made again, and restored names his path.
    EXPECT_EQ(outcome.cards.added, 1u);
    EXPECT_EQ(outcome.restored, std::vector<TitlePathBytes>{(TitlePathBytes{"Amis", "Jean"})});
    EXPECT_EQ(synced.side.tree.EntryCount(), 5u);
    ExpectBothSidesAlike(synced.side, synced.server);
}

TEST(SyncRun, AMoveHereWhileThePhoneEditsLandsOnTheMovedEntry) {
    Synced synced;
    DirectoryTree& tree = synced.side.tree;
    // The move is local and the phone edits the card before any sync.
    tree.MoveNode(Find(tree, "Amis/Paul"), Find(tree, "Travail"));
    PhoneSets(synced.server, "Paul", "EMAIL", "EMAIL:paul@x");
    Sync(synced.side, synced.server);
    EXPECT_EQ(Dump(tree),
              "Amis|Amis\n.Jean|Jean\nTravail|Travail\n.Luc|Luc\n.Paul|Paul||||paul@x\n");
    // Still five cards: the phone's edit was applied to the moved entry rather than making a
    // second Paul.
    EXPECT_EQ(synced.server.CardCount(), 5u);
    ExpectBothSidesAlike(synced.side, synced.server);
}

TEST(SyncRun, ACardTheServerWritesItsOwnWayIsNoChange) {
    FakeCardServer server;
    // With rewriteCards, the server stores each card in its own form, with a PRODID line, instead
    // of the text it was sent.
    server.rewriteCards = true;
    Side side = NewSide(kBase);
    Sync(side, server);
    const std::string jean = *server.Text(HrefOf(server, "Jean"));
    EXPECT_NE(jean.find("PRODID"), std::string::npos) << "the server did write it its way";
    const std::size_t writes = server.writes();
    const SyncOutcome again = Sync(side, server);
    EXPECT_EQ(again.cards, (SideCounts{}));
    EXPECT_EQ(again.entries, (SideCounts{}));
    // The second sync writes nothing, so the server's own rewriting is not mistaken for a change.
    EXPECT_EQ(server.writes(), writes);
    // And it stays so: a third sync does not even read a card.
    const std::size_t requests = server.requests();
    Sync(side, server);
    // One request again: the third sync reads no card.
    EXPECT_EQ(server.requests() - requests, 1u);
}

TEST(SyncRun, ARefusedTokenMeansAFullListingThatLosesNothing) {
    Synced synced;
    PhoneSets(synced.server, "Jean", "EMAIL", "EMAIL:j@x");
    synced.server.PhoneErase(HrefOf(synced.server, "Luc"));
    SetField(synced.side.tree, "Amis/Paul", kTelMobile, "06 77");
    // Refusing the token forces a full listing. That listing must still carry the phone's edit and
    // deletion and send the local change.
    synced.server.refuseTokens = true;
    const SyncOutcome outcome = Sync(synced.side, synced.server);
    EXPECT_EQ(Dump(synced.side.tree),
              "Amis|Amis\n.Jean|Jean||||j@x\n.Paul|Paul|||06 77\nTravail|Travail\n");
    // Only Paul's card is written. Luc's deletion reaches the tree, but no card is deleted.
    EXPECT_EQ(outcome.cards, (SideCounts{0, 1, 0}));
    ExpectBothSidesAlike(synced.side, synced.server);
}

TEST(SyncRun, ALostStateFileCostsNeitherADuplicateNorADeletion) {
    Synced synced;
    // Dropping the state leaves the side with no record of the earlier sync.
    synced.side.state = SyncState{};
    synced.side.tree.AddChildEntry(nullptr, "Nouveau", std::make_unique<EntryRecord>());
    synced.server.PhonePut("/dav/alice/contacts/n.vcf",
                           PhoneCard("n", "Du t\xC3\xA9l\xC3\xA9phone", {}));
    const SyncOutcome outcome = Sync(synced.side, synced.server);
    // Only the genuinely new entry and the new phone card move. The five already-synced pairs are
    // matched again without being duplicated or deleted, giving 7 on each side.
    EXPECT_EQ(outcome.cards, (SideCounts{1, 0, 0}));
    EXPECT_EQ(outcome.entries, (SideCounts{1, 0, 0}));
    EXPECT_EQ(synced.server.CardCount(), 7u);
    EXPECT_EQ(synced.side.tree.EntryCount(), 7u);
    ExpectBothSidesAlike(synced.side, synced.server);
    EXPECT_EQ(Sync(synced.side, synced.server).cards, (SideCounts{}));
}

struct GuardCase {
    const char* name;
    // The outline is E0 to E(n-1) at the top level. The local deletions remove the first entries,
    // while the phone erases cards from the last one down. The two sets do not overlap when local
    // plus phone is no more than entries.
    std::size_t entries; // top-level entries synced at first
    std::size_t local;   // deleted here
    std::size_t phone;   // deleted on the phone
    bool stops;
};

class DeletionGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(DeletionGuard, StopsBeforeAnythingChangesUnlessAllowed) {
    const GuardCase& c = GetParam();
    std::string outline;
    for (std::size_t i = 0; i < c.entries; ++i)
        outline += "E" + std::to_string(i) + "\n";
    FakeCardServer server;
    Side side = NewSide(outline);
    Sync(side, server);
    for (std::size_t i = 0; i < c.local; ++i)
        side.tree.DeleteEntry(side.tree.topLevel(0));
    for (std::size_t i = 0; i < c.phone; ++i)
        server.PhoneErase(HrefOf(server, "E" + std::to_string(c.entries - 1 - i)));
    const std::string tree = Dump(side.tree);
    const std::string cards = ServerDump(server);
    const std::size_t writes = server.writes();
    // Clearing the saver's calls lets the test check that a stopped sync saved nothing.
    side.saver.calls.clear();

    const SyncOutcome stopped = Sync(side, server);
    EXPECT_EQ(stopped.stopped, c.stops);
    if (c.stops) {
        // A stopped outcome reports how many cards and entries it would have deleted.
        EXPECT_EQ(stopped.cardsToDelete, c.local);
        EXPECT_EQ(stopped.entriesToDelete, c.phone);
        EXPECT_EQ(Dump(side.tree), tree);
        EXPECT_EQ(ServerDump(server), cards);
        EXPECT_EQ(server.writes(), writes);
        EXPECT_TRUE(side.saver.calls.empty());
        SyncOptions allowed;
        allowed.allowDeletions = true;
        // Running again with allowDeletions set carries out exactly the deletions that were held
        // back.
        const SyncOutcome done = Sync(side, server, allowed);
        EXPECT_FALSE(done.stopped);
        EXPECT_EQ(done.cards.deleted, c.local);
        EXPECT_EQ(done.entries.deleted, c.phone);
    }
    ExpectBothSidesAlike(side, server);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeletionGuard,
                         ::testing::Values(GuardCase{"FiftyHere", 60, 50, 0, false},
                                           GuardCase{"FiftyOneHere", 60, 51, 0, true},
                                           GuardCase{"FiftyOneOnThePhone", 60, 0, 51, true},
                                           GuardCase{"EveryEntryHere", 3, 3, 0, true},
                                           GuardCase{"EveryCardOnThePhone", 3, 0, 3, true},
                                           GuardCase{"SomeOnBothSides", 10, 2, 3, false}),
                         [](const ::testing::TestParamInfo<GuardCase>& info) {
                             // The case's name becomes the test's name suffix.
                             return std::string(info.param.name);
                         });

TEST(SyncRun, TwoTreesConvergeThroughOneServer) {
    FakeCardServer server;
    Side a = NewSide(kBase);
    Side b = NewSide("");
    Sync(a, server);
    Sync(b, server);
    // After a second sync, b, which started empty, is a copy of a.
    ASSERT_EQ(Dump(b.tree), Dump(a.tree));

    // On the first computer: a number, a new friend put first, a move, a deletion.
    SetField(a.tree, "Amis/Jean", kTelPrive, "01 A");
    DirectoryNode* zoe =
        a.tree.AddChildEntry(Find(a.tree, "Amis"), "Zo\xE9", std::make_unique<EntryRecord>());
    // The new entry is added last under Amis, at index 2. The order {2, 0, 1} moves it first,
    // before Jean and Paul.
    a.tree.ReorderChildren(zoe->parent(), {2, 0, 1});
    a.tree.MoveNode(Find(a.tree, "Travail/Luc"), Find(a.tree, "Amis"));
    a.tree.DeleteEntry(Find(a.tree, "Amis/Paul"));
    // On the second: a rename, a new entry, another field of Jean's, a change of Paul's.
    b.tree.SetTitle(Find(b.tree, "Travail"), "Boulot");
    b.tree.AddChildEntry(Find(b.tree, "Boulot"), "Max", std::make_unique<EntryRecord>());
    SetField(b.tree, "Amis/Jean", kMail, "jean@b");
    SetField(b.tree, "Amis/Paul", kNotes, "vu en mai");

    // Two rounds of syncs are needed: b only sees a's changes on its first turn, and a only sees
    // b's on its second.
    for (Side* side : {&a, &b, &a, &b})
        Sync(*side, server);
    // Jean holds a's number and b's mail. Zoé is first, Luc has moved under Amis, and Travail is
    // renamed Boulot with Max inside.
    EXPECT_EQ(Dump(a.tree), Dump(b.tree));
    // Paul, deleted on the first and changed on the second, comes back after the others.
    EXPECT_EQ(Dump(a.tree), "Amis|Amis\n.Zo\xE9\n.Jean|01 A||||jean@b\n.Luc|Luc\n"
                            ".Paul|Paul|||||||vu en mai\nBoulot|Travail\n.Max\n");
    ExpectBothSidesAlike(a, server);
    EXPECT_EQ(Sync(a, server).cards, (SideCounts{}));
    EXPECT_EQ(Sync(b, server).cards, (SideCounts{}));
}

TEST(SyncRun, APhonesCardKeepsItsPhotoBirthdayAndOrganisation) {
    FakeCardServer server;
    const std::string photo = "PHOTO:data:image/jpeg;base64," + std::string(300, 'Q');
    const std::string card =
        PhoneCard("ph", "Léa Roux",
                  {"N:Roux;Léa;;;", "ORG:Acme;Ventes", "BDAY:19900415", photo, "X-PHONE-ONLY:oui",
                   "TEL;TYPE=home:01 00", "TEL;TYPE=cell:06 00", "TEL;TYPE=cell:06 99"});
    server.PhonePut("/dav/alice/contacts/ph.vcf", card);
    Side side = NewSide("");
    Sync(side, server);
    // The adjacent literals stop the hex escape from taking in the following 'a'. Only field 0
    // (the home number) and field 3 (the first cell) appear; the second cell has no place in the
    // entry.
    ASSERT_EQ(Dump(side.tree), "L\xE9"
                               "a Roux|01 00|||06 00\n");

    SetField(side.tree,
             "L\xE9"
             "a Roux",
             kTelPrive, "01 11");
    const SyncOutcome outcome = Sync(side, server);
    EXPECT_EQ(outcome.cards.changed, 1u);
    const std::vector<std::string> now = Unfolded(*server.Text("/dav/alice/contacts/ph.vcf"));
    for (const std::string& line : Unfolded(card)) {
        // The rfind(..., 0) call tests for a prefix. Only the old home number may be gone from the
        // rewritten card; every other original line, photo and second cell included, must survive
        // unchanged.
        if (line.rfind("TEL;TYPE=home", 0) == 0)
            EXPECT_EQ(std::find(now.begin(), now.end(), line), now.end()) << line;
        else
            EXPECT_NE(std::find(now.begin(), now.end(), line), now.end()) << line;
    }
    EXPECT_NE(std::find(now.begin(), now.end(), "TEL;TYPE=home:01 11"), now.end());
    // Lines the entry has no field for are not put into its notes.
    EXPECT_EQ(ContentOf(*side.tree.topLevel(0)).fields[kNotes], "") << "nothing into the notes";
}

TEST(SyncRun, ACardChangedBetweenReadingAndWritingIsMergedAgain) {
    Synced synced;
    SetField(synced.side.tree, "Amis/Jean", kTelMobile, "06 K");
    // The hook edits Jean's card on the phone just before the sync's write, after the sync has
    // already read that card.
    synced.server.beforeNextWrite = [](FakeCardServer& s) {
        PhoneSets(s, "Jean", "EMAIL", "EMAIL:late@x");
    };
    const SyncOutcome outcome = Sync(synced.side, synced.server);
    EXPECT_EQ(outcome.cards.changed, 1u);
    const EntryContent jean = ContentOf(*Find(synced.side.tree, "Amis/Jean"));
    // The late phone edit is merged with the local mobile number rather than overwritten.
    EXPECT_EQ(jean.fields[kMail], "late@x");
    EXPECT_EQ(jean.fields[kTelMobile], "06 K");
    ExpectBothSidesAlike(synced.side, synced.server);
}

TEST(SyncRun, ADryRunTellsWhatWouldChangeAndChangesNothing) {
    Synced synced;
    SetField(synced.side.tree, "Amis/Jean", kTelMobile, "06 01");
    synced.side.tree.AddChildEntry(nullptr, "Nouveau", std::make_unique<EntryRecord>());
    PhoneSets(synced.server, "Luc", "EMAIL", "EMAIL:luc@x");
    const std::string tree = Dump(synced.side.tree);
    const std::string cards = ServerDump(synced.server);
    // The state and the counts are saved so the dry run can be shown to leave them all untouched.
    const SyncState state = synced.side.state;
    const std::size_t writes = synced.server.writes();
    synced.side.saver.calls.clear();

    SyncOptions dry;
    dry.dryRun = true;
    const SyncOutcome preview = Sync(synced.side, synced.server, dry);
    EXPECT_TRUE(preview.dryRun);
    // Nouveau would be added and Jean changed on the server, and Luc would change in the tree.
    EXPECT_EQ(preview.cards, (SideCounts{1, 1, 0}));
    EXPECT_EQ(preview.entries, (SideCounts{0, 1, 0}));
    EXPECT_EQ(Dump(synced.side.tree), tree);
    EXPECT_EQ(ServerDump(synced.server), cards);
    EXPECT_EQ(synced.server.writes(), writes);
    EXPECT_EQ(synced.side.state.syncToken, state.syncToken);
    EXPECT_TRUE(synced.side.saver.calls.empty());

    const SyncOutcome done = Sync(synced.side, synced.server);
    // The real run does exactly what the dry run predicted.
    EXPECT_EQ(done.cards, preview.cards);
    EXPECT_EQ(done.entries, preview.entries);
}

TEST(SyncRun, ACardThatCannotBeReadIsToldByItsHrefAndChangesNothing) {
    Synced synced;
    const std::string jean = HrefOf(synced.server, "Jean");
    // Jean's card is replaced by text that is not a card. A second card is cut off before its end.
    synced.server.PhonePut(jean, "not a card at all");
    synced.server.PhonePut("/dav/alice/contacts/bad.vcf", "BEGIN:VCARD\r\nFN:cut");
    const std::string tree = Dump(synced.side.tree);
    const SyncOutcome outcome = Sync(synced.side, synced.server);
    ASSERT_EQ(outcome.unreadable.size(), 2u);
    std::vector<std::string> hrefs{outcome.unreadable[0].href, outcome.unreadable[1].href};
    // Both lists are sorted because the outcome's order of unreadable cards is not relied on.
    std::sort(hrefs.begin(), hrefs.end());
    std::vector<std::string> expected{"/dav/alice/contacts/bad.vcf", jean};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(hrefs, expected);
    // An unreadable card makes no change in the tree: Jean's entry is neither changed nor deleted.
    EXPECT_EQ(Dump(synced.side.tree), tree) << "Jean is neither changed nor deleted";
    EXPECT_EQ(outcome.entries, (SideCounts{}));
}

TEST(SyncRun, ACardMadeByARunThatStoppedBeforeSayingSoIsKnownByItsUid) {
    Synced synced;
    // The state says Jean's card was about to be made; it was made, and the listing since the
    // token does not show it.
    for (SyncedEntry& entry : synced.side.state.entries) {
        if (entry.content.title == "Jean")
            entry.etag.clear();
    }
    SetField(synced.side.tree, "Amis/Jean", kMail, "j@x");
    const SyncOutcome outcome = Sync(synced.side, synced.server);
    EXPECT_EQ(synced.server.CardCount(), 5u);
    // The sync finds the existing card by its UID and updates it instead of making a second one.
    EXPECT_EQ(outcome.cards.added, 0u);
    EXPECT_EQ(outcome.cards.changed, 1u);
    ExpectBothSidesAlike(synced.side, synced.server);
}

TEST(SyncRun, TextsFittedIntoAnEntryAreTold) {
    FakeCardServer server;
    server.PhonePut("/dav/alice/contacts/n.vcf",
                    PhoneCard("n", "Note", {"NOTE:" + std::string(300, 'n')}));
    Side side = NewSide("");
    const SyncOutcome outcome = Sync(side, server);
    ASSERT_EQ(outcome.adjusted.size(), 1u);
    EXPECT_EQ(outcome.adjusted[0].entry, TitlePathBytes{"Note"});
    // The outcome reports the entry and a Cut change for the shortened text.
    EXPECT_EQ(outcome.adjusted[0].changes[0].kind, vcard::Change::Cut);
    // The card keeps its whole note: nothing wrote it back.
    EXPECT_NE(server.Text("/dav/alice/contacts/n.vcf")->find(std::string(300, 'n')),
              std::string::npos);
    // The shortened note is not treated as a local change, so later syncs leave the card alone.
    EXPECT_EQ(Sync(side, server).cards, (SideCounts{}));
}

TEST(SyncRun, AnEntryMovedOnBothSidesStaysWhereKalepoPutIt) {
    FakeCardServer server;
    Side a = NewSide(kBase);
    Side b = NewSide("");
    Sync(a, server);
    Sync(b, server);
    a.tree.MoveNode(Find(a.tree, "Amis/Paul"), Find(a.tree, "Travail"));
    Sync(a, server);
    // A null parent moves Paul to the top level on b, after a already moved him under Travail and
    // synced.
    b.tree.MoveNode(Find(b.tree, "Amis/Paul"), nullptr);
    const SyncOutcome outcome = Sync(b, server);
    EXPECT_EQ(outcome.placeConflicts, std::vector<TitlePathBytes>{TitlePathBytes{"Paul"}});
    // b reports a place conflict for Paul but keeps its own placement: third at the top level,
    // after Amis and Travail.
    EXPECT_EQ(b.tree.topLevel(2)->title(), "Paul");
    Sync(a, server);
    // a then takes b's placement, so both trees match.
    EXPECT_EQ(Dump(a.tree), Dump(b.tree));
}

TEST(SyncRun, ARenamedFolderRewritesItsEntriesCategoriesOnceNotOnEachSide) {
    FakeCardServer server;
    Side a = NewSide(kBase);
    Side b = NewSide("");
    Sync(a, server);
    Sync(b, server);
    a.tree.SetTitle(Find(a.tree, "Amis"), "Copains");
    // Renaming a folder changes three cards: the folder's own, plus the category path of each of
    // its two entries.
    EXPECT_EQ(Sync(a, server).cards.changed, 3u) << "the folder, and the path of its two entries";
    EXPECT_EQ(ReadCard(*server.Text(HrefOf(server, "Jean"))).place.ancestors,
              std::vector<std::string>{"Copains"});
    const SyncOutcome outcome = Sync(b, server);
    // b takes the rename from the server without writing the entries' cards again.
    EXPECT_EQ(outcome.cards, (SideCounts{}));
    EXPECT_EQ(Dump(b.tree), Dump(a.tree));
}

TEST(SyncRun, ThePairAndTheStateAreSavedBeforeTheFirstChangeOnTheServer) {
    FakeCardServer server;
    Side side = NewSide(kBase);
    std::vector<std::string> atFirstWrite;
    // The hook copies the saver's calls at the moment of the first write to the server.
    server.beforeNextWrite = [&](FakeCardServer&) { atFirstWrite = side.saver.calls; };
    Sync(side, server);
    // Before anything reaches the server, the pair and then the state are saved, so an interrupted
    // run still has them.
    EXPECT_EQ(atFirstWrite, (std::vector<std::string>{"pair", "state"}));
    // One record is saved per entry, five in all, and the state is saved last.
    EXPECT_EQ(std::count(side.saver.calls.begin(), side.saver.calls.end(), "record"), 5);
    EXPECT_EQ(side.saver.calls.back(), "state");
    EXPECT_EQ(side.saver.pair, Dump(side.tree));
}

} // namespace
} // namespace kalepo::sync
