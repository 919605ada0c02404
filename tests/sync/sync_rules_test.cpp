// The rules on their own: which entry is which, how two sides' changes merge, and how siblings
// keep their order through the cards' keys.

#include "sync/sync_keys.h"
#include "sync/sync_matching.h"
#include "sync/sync_merge.h"

#include <gtest/gtest.h>

namespace kalepo::sync {
namespace {

// Only field 0 (the phone number in these tests) and field 4 (the mail) are set; all other fields
// keep their defaults.
EntryContent Content(std::string title, std::string tel = "", std::string mail = "") {
    EntryContent content;
    content.title = std::move(title);
    content.fields[0] = std::move(tel);
    content.fields[4] = std::move(mail);
    return content;
}

// The href is derived from the uid, e.g. "j" gives "/b/j.vcf". Every entry gets the same ETag, its
// place as parent uid and rank, and a title path holding only its own title.
SyncedEntry Synced(std::string uid, std::string parent, std::size_t order, EntryContent content) {
    SyncedEntry entry;
    entry.uid = uid;
    entry.href = "/b/" + uid + ".vcf";
    entry.etag = "\"1\"";
    entry.place = {std::move(parent), order};
    entry.titlePath = {content.title};
    entry.content = std::move(content);
    return entry;
}

// The state of a small tree: Amis (a) with Jean (j), Paul (p); Travail (t) with Luc (l).
std::vector<SyncedEntry> State() {
    // Ranks count within each parent: Amis 0 and Travail 1 at the top, Jean 0 and Paul 1 under a.
    return {Synced("a", "", 0, Content("Amis")), Synced("j", "a", 0, Content("Jean", "01")),
            Synced("p", "a", 1, Content("Paul", "02")), Synced("t", "", 1, Content("Travail")),
            Synced("l", "t", 0, Content("Luc", "03"))};
}

// Each tree entry pairs the index of its parent in the same list, or kTop, with its content.
struct MatchCase {
    const char* name;
    std::vector<LocalEntry> tree;
    // For each tree entry, the UID it must be matched to ("" for none).
    std::vector<std::string> expected;
};

class Matching : public ::testing::TestWithParam<MatchCase> {};

// Matched indices are mapped back to state uids so a failure shows uids, and the streamed loop
// index names the tree entry.
TEST_P(Matching, FindsEachEntryOnlyWhereItCannotBeAnother) {
    const MatchCase& c = GetParam();
    const std::vector<SyncedEntry> state = State();
    // No newer server contents are passed here, so matching rests on the state alone.
    const std::vector<std::size_t> found = MatchToState(c.tree, state, {});
    ASSERT_EQ(found.size(), c.expected.size());
    for (std::size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i] == kNoMatch ? "" : state[found[i]].uid, c.expected[i]) << i;
}

// Top-level entries have no parent index and use the same sentinel as an unmatched entry.
constexpr std::size_t kTop = kNoMatch;

// Parent numbers point into the same list; e.g. in the second case Paul's 2 is Amis, now listed
// after Travail. Lucien still matches l by its unchanged field, and Copains matches a through its
// unchanged children.
INSTANTIATE_TEST_SUITE_P(
    Cases, Matching,
    ::testing::Values(
        MatchCase{"unchanged",
                  {{kTop, Content("Amis")},
                   {0, Content("Jean", "01")},
                   {0, Content("Paul", "02")},
                   {kTop, Content("Travail")},
                   {3, Content("Luc", "03")}},
                  {"a", "j", "p", "t", "l"}},
        MatchCase{"edited, renamed, reordered",
                  {{kTop, Content("Travail")},
                   {0, Content("Lucien", "03")},
                   {kTop, Content("Amis")},
                   {2, Content("Paul", "99")},
                   {2, Content("Jean", "01")}},
                  {"t", "l", "a", "p", "j"}},
        MatchCase{"moved to another parent, and a parent renamed",
                  {{kTop, Content("Copains")},
                   {0, Content("Jean", "01")},
                   {kTop, Content("Travail")},
                   {2, Content("Luc", "03")},
                   {2, Content("Paul", "02")}},
                  {"a", "j", "t", "l", "p"}},
        MatchCase{
            "renamed and edited at once is a new entry",
            {{kTop, Content("Amis")}, {0, Content("Jeannot", "07")}, {0, Content("Paul", "02")}},
            {"a", "", "p"}},
        MatchCase{
            "deleted, and a new entry of a known title elsewhere",
            {{kTop, Content("Amis")}, {0, Content("Jean", "01")}, {kTop, Content("Paul", "55")}},
            {"a", "j", ""}}),
    [](const ::testing::TestParamInfo<MatchCase>& info) {
        // gtest names allow only letters, digits and underscores, so "edited, renamed, reordered"
        // becomes "edited__renamed__reordered".
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(Matching, TwinsAreTakenInTheirOrderOrNotAtAll) {
    // Two entries alike in all: as many on both sides, each takes its own in order; one of them
    // gone, nothing tells which: neither is guessed.
    const std::vector<SyncedEntry> state = {Synced("x", "", 0, Content("Jean", "01")),
                                            Synced("y", "", 1, Content("Jean", "01"))};
    const std::vector<LocalEntry> both = {{kTop, Content("Jean", "01")},
                                          {kTop, Content("Jean", "01")}};
    // With as many twins on each side, they pair in order: local 0 with x and local 1 with y.
    EXPECT_EQ(MatchToState(both, state, {}), (std::vector<std::size_t>{0, 1}));
    const std::vector<LocalEntry> one = {{kTop, Content("Jean", "01")}};
    // With one of two left, the answer is kNoMatch rather than a guess at x or y.
    EXPECT_EQ(MatchToState(one, state, {}), (std::vector<std::size_t>{kNoMatch}));
}

// The renamed and edited entry is new against the state alone, but once the server's current
// content for x is given, and it equals the entry, it matches x.
TEST(Matching, TheServersNewVersionFindsAnEntryTheStateDidNotSeeChange) {
    const std::vector<SyncedEntry> state = {Synced("x", "", 0, Content("Jean", "01"))};
    const std::vector<LocalEntry> tree = {{kTop, Content("Jean-Pierre", "09")}};
    EXPECT_EQ(MatchToState(tree, state, {}), (std::vector<std::size_t>{kNoMatch}));
    const EntryContent now = Content("Jean-Pierre", "09");
    EXPECT_EQ(MatchToState(tree, state, {&now}), (std::vector<std::size_t>{0}));
}

TEST(Matching, UnknownEntriesPairByTitlePathThenContentAndKeepBothWhenInDoubt) {
    const std::vector<UnknownEntry> local = {
        {{"Amis", "Jean"}, Content("Jean", "01")}, {{"Amis", "Paul"}, Content("Paul", "02")},
        {{"Amis", "Paul"}, Content("Paul", "03")}, {{"Ailleurs", "Luc"}, Content("Luc", "04")},
        {{"Eve"}, Content("Eve", "05")},
    };
    const std::vector<UnknownEntry> cards = {
        {{"Luc"}, Content("Luc", "04")},           // moved: same title and fields
        {{"Amis", "Paul"}, Content("Paul", "03")}, // twins by path, told apart by fields
        {{"Amis", "Jean"}, Content("Jean", "99")}, // the same path, other fields
        {{"Amis", "Paul"}, Content("Paul", "02")}, {{"Eve"}, Content("Eve", "06")},
        {{"Eve"}, Content("Eve", "07")}, // two of one path, neither with Eve's fields
    };
    // The pairs are (local, card) in local order. Jean pairs by its unique path despite other
    // fields, the two Pauls by path and then by fields, and Luc by title and fields across paths.
    // Eve has two cards by path and neither matches her fields, so all three stay unpaired.
    EXPECT_EQ(MatchUnknown(local, cards),
              (std::vector<std::pair<std::size_t, std::size_t>>{{0, 2}, {1, 3}, {2, 1}, {3, 0}}));
}

// Conflicts hold the indices of fields that both sides changed differently, with kTitleField
// standing for the title.
struct MergeCase {
    const char* name;
    EntryContent base, local, remote, merged;
    std::vector<std::size_t> conflicts;
};

class Merging : public ::testing::TestWithParam<MergeCase> {};

// In each case a field changed on one side takes that side's value. Where both sides changed it
// differently, the merged content keeps the local value and the field is listed as a conflict.
TEST_P(Merging, TakesEachSidesChangeAndNeverChoosesInSilence) {
    const MergeCase& c = GetParam();
    const MergeResult result = MergeContent(&c.base, c.local, c.remote);
    EXPECT_EQ(result.merged, c.merged);
    EXPECT_EQ(result.conflicts, c.conflicts);
}

// In "one field both ways", only the remote side changed the title J to K, so K is taken. Field 0
// became 08 locally and 09 remotely, so 08 stays and field 0 conflicts.
INSTANTIATE_TEST_SUITE_P(Cases, Merging,
                         ::testing::Values(MergeCase{"different fields",
                                                     Content("J", "01", "a@x"),
                                                     Content("J", "09", "a@x"),
                                                     Content("J", "01", "b@x"),
                                                     Content("J", "09", "b@x"),
                                                     {}},
                                           MergeCase{"the same change",
                                                     Content("J", "01"),
                                                     Content("J", "09"),
                                                     Content("J", "09"),
                                                     Content("J", "09"),
                                                     {}},
                                           MergeCase{"one field both ways",
                                                     Content("J", "01", "a@x"),
                                                     Content("J", "08", "a@x"),
                                                     Content("K", "09", "a@x"),
                                                     Content("K", "08", "a@x"),
                                                     {0}},
                                           MergeCase{"the title both ways",
                                                     Content("J"),
                                                     Content("Jean"),
                                                     Content("Jeannot"),
                                                     Content("Jean"),
                                                     {kTitleField}},
                                           MergeCase{"cleared on one side",
                                                     Content("J", "01"),
                                                     Content("J", ""),
                                                     Content("J", "01", "m@x"),
                                                     Content("J", "", "m@x"),
                                                     {}}));

// Without a base, the empty local field 4 takes the remote j@x, while field 0 holds 01 against 02,
// keeps the local 01 and conflicts.
TEST(Merging, WithoutABaseAnEmptyFieldTakesTheOtherSidesAndTwoValuesConflict) {
    const MergeResult result =
        MergeContent(nullptr, Content("J", "01", ""), Content("J", "02", "j@x"));
    EXPECT_EQ(result.merged, Content("J", "01", "j@x"));
    EXPECT_EQ(result.conflicts, std::vector<std::size_t>{0});
}

// The time parts are zero-padded and joined with '-', so {2024, 3, 9, 7, 5} gives 2024-03-09 07-05
// after the title.
TEST(Merging, TheServersCopyIsNamedWithTheTime) {
    EXPECT_EQ(ServerCopyTitle("Jean", {2024, 3, 9, 7, 5}),
              "Jean (version du serveur 2024-03-09 07-05)");
}

// Each child holds its current key (N for none) and a flag, and the expected keys follow in
// sibling order.
struct KeyCase {
    const char* name;
    std::vector<SiblingKey> children;
    std::vector<std::size_t> keys;
};

class Keys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Keys, RewriteOnlyWhatMovedAndKeepSiblingsInOrder) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(AssignKeys(c.children), c.keys);
}

constexpr std::size_t N = kNoOrder;

// In "inserted between consecutive ranks", the new child after 0 takes 1, the former 1 and 2 move
// up to 2 and 3, and 9 stays. In "moved to the end", the 0 placed after 2 becomes 3 while the
// others keep theirs.
INSTANTIATE_TEST_SUITE_P(
    Cases, Keys,
    ::testing::Values(
        KeyCase{"fresh", {{N, true}, {N, true}, {N, true}}, {0, 1, 2}},
        KeyCase{
            "a sibling deleted: stale keys stay", {{0, false}, {2, false}, {3, false}}, {0, 2, 3}},
        KeyCase{"appended after stale keys", {{0, false}, {5, false}, {N, true}}, {0, 5, 6}},
        KeyCase{"moved to the top",
                {{4, false}, {0, false}, {1, false}, {2, false}, {3, false}},
                {0, 1, 2, 3, 4}},
        KeyCase{"inserted between consecutive ranks pushes the next ones",
                {{0, false}, {N, true}, {1, false}, {2, false}, {9, false}},
                {0, 1, 2, 3, 9}},
        KeyCase{"a phone's cards without keys stay so",
                {{N, false}, {0, false}, {N, false}},
                {N, 0, N}},
        KeyCase{"moved to the end", {{1, false}, {2, false}, {0, false}}, {1, 2, 3}}));

TEST(Keys, ArrivalsGoAfterTheLastSiblingWhoseKeyIsNotAboveTheirs) {
    // Staying: keys 0, (none), 4, 9; arriving: 5, 0, none, 2.
    const std::vector<PlacedChild> children = {{0, false}, {5, true}, {N, false}, {4, false},
                                               {0, true},  {N, true}, {9, false}, {2, true}};
    // The result lists the original indices in their new order. The arrivals keyed 0 and 2 go
    // right after the staying 0, ahead of the keyless staying child. The arrival keyed 5 goes
    // between 4 and 9, and the keyless arrival goes last.
    EXPECT_EQ(OrderArrivals(children), (std::vector<std::size_t>{0, 4, 7, 2, 3, 1, 6, 5}));
}

} // namespace
} // namespace kalepo::sync
