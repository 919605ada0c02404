// The sync state beside the pair: its name, its text both ways, its journal, and what a damaged
// or cut file gives.

#include "sync/state_saver.h"
#include "sync/sync_keys.h"
#include "sync/sync_state.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace kalepo::sync {
namespace {

using kalepo::testing::ReadFileBytes;
using kalepo::testing::TempFolder;
using kalepo::testing::WriteFileBytes;

// Builds a complete entry whose href, etag, place and title path all derive from the uid and
// order, so Entry("a", 0) gives href "/book/a.vcf", etag "\"a-1\"", place {"parent", 0} and
// titlePath {"Amis", "a"}; tests change the copy afterwards where they need another value.
SyncedEntry Entry(const std::string& uid, std::size_t order) {
    SyncedEntry entry;
    entry.uid = uid;
    entry.href = "/book/" + uid + ".vcf";
    entry.etag = "\"" + uid + "-1\"";
    entry.place = {"parent", order};
    entry.titlePath = {"Amis", uid};
    entry.content.title = uid;
    entry.content.fields[0] = "01 02";
    return entry;
}

// One entry holds the bytes an encoder must escape (tab, CR LF, backslash, a zero byte, a high
// byte, an empty title in the path), and the other holds the empty values (no etag, no parent), so
// one state exercises both.
SyncState AwkwardState() {
    SyncState state;
    state.account = {"https://dav.exemple.fr/", "alice", "/dav/alice/book/", "ab12"};
    state.syncToken = "http://exemple.fr/sync/\t42";
    SyncedEntry awkward = Entry("a", 0);
    // The explicit length of 25 keeps the whole text, and the "\\n" in it is a backslash followed
    // by n, not a line end, so the decoder must not turn it into one.
    awkward.content.title = std::string("tab\there\\n not a line end", 25);
    // The explicit length is what keeps the embedded zero byte and what follows it; a constructor
    // taking only the pointer would stop at that zero.
    awkward.content.fields[7] = std::string("line\r\nzero\0byte\\\xE9", 18);
    awkward.titlePath = {"", "Amis\\", awkward.content.title};
    // kNoOrder has to come back as kNoOrder, not as a number the decoder picks.
    awkward.place.order = kNoOrder;
    state.entries.push_back(awkward);
    SyncedEntry pending = Entry("b", 1);
    pending.etag.clear();
    pending.place.parentUid.clear();
    pending.titlePath = {"b"};
    state.entries.push_back(pending);
    return state;
}

void ExpectSameState(const SyncState& a, const SyncState& b) {
    EXPECT_EQ(a.account, b.account);
    EXPECT_EQ(a.syncToken, b.syncToken);
    // ASSERT rather than EXPECT, so that a size mismatch stops the check before the loop indexes
    // past the end of the shorter list.
    ASSERT_EQ(a.entries.size(), b.entries.size());
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        EXPECT_EQ(a.entries[i].uid, b.entries[i].uid);
        EXPECT_EQ(a.entries[i].href, b.entries[i].href);
        EXPECT_EQ(a.entries[i].etag, b.entries[i].etag);
        EXPECT_EQ(a.entries[i].place, b.entries[i].place);
        EXPECT_EQ(a.entries[i].titlePath, b.entries[i].titlePath);
        EXPECT_EQ(a.entries[i].content, b.entries[i].content);
    }
}

// Only the last extension of the file name is replaced: "/d.x/amis" shows that a dot in a
// directory name is left alone and ".kxs" is appended, and "amis.old.kxt" keeps ".old".
TEST(SyncState, IsNamedAfterTheOutlineFile) {
    EXPECT_EQ(SyncStatePath("/d/amis.kxt"), "/d/amis.kxs");
    EXPECT_EQ(SyncStatePath("/d.x/amis"), "/d.x/amis.kxs");
    EXPECT_EQ(SyncStatePath("amis.old.kxt"), "amis.old.kxs");
}

TEST(SyncState, EveryByteComesBack) {
    const SyncState state = AwkwardState();
    const std::string text = EncodeSyncState(state, "g1");
    // With two entries, five line ends in all show that the tab, CR LF and zero byte inside the
    // fields were escaped rather than written raw.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << "one line per fact";
    const DecodedState decoded = DecodeSyncState(text, "amis.kxs");
    EXPECT_EQ(decoded.generation, "g1");
    ExpectSameState(decoded.state, state);
}

TEST(SyncState, ADamagedFileIsAClearErrorNamingItsLine) {
    const std::string good = EncodeSyncState(AwkwardState(), "g1");
    const std::string entryLine = good.substr(good.find("entry"));
    struct Case {
        const char* what;
        std::string text;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"empty", "", "ligne 1"},
        {"another file", "BEGIN:VCARD\n", "ligne 1"},
        {"a later version", "Kalepo sync state\t2\tg\n", "ligne 1"},
        {"cut short", good.substr(0, good.size() - 5), "ligne 5"},
        {"unknown escape", good + "entry\t\\q\n", "ligne 6"},
        {"missing fields", good + "entry\tx\ty\n", "ligne 6"},
        {"a bad order", good + "entry\tz\t/z\t\"\"\tp\tun\tt\t\t\t\t\t\t\t\t\t0\n", "ligne 6"},
        {"a path of the wrong length", good + "entry\tz\t/z\t\t\t1\tt\t\t\t\t\t\t\t\t\t2\tA\n",
         "ligne 6"},
        {"the same entry twice", good + entryLine, "ligne 6"},
        {"an unknown line", good + "garbage\n", "ligne 6"},
        {"no token", good.substr(0, good.find("token")), "ligne 2"},
    };
    // Only SyncError is caught, so a decoder that throws another type, or throws nothing
    // (ADD_FAILURE), fails the test.
    for (const Case& c : cases) {
        try {
            DecodeSyncState(c.text, "/d/amis.kxs");
            ADD_FAILURE() << c.what;
        } catch (const SyncError& error) {
            const std::string text = error.what();
            EXPECT_NE(text.find("/d/amis.kxs"), std::string::npos) << c.what << ": " << text;
            EXPECT_NE(text.find(c.line), std::string::npos) << c.what << ": " << text;
        }
    }
}

// Folding applies the journal's changes in order on top of the state. Here "a" is put with a new
// etag, "b" is removed and "c" is added, which leaves a then c.
TEST(SyncState, TheJournalOfItsGenerationIsFoldedIn) {
    SyncState state;
    state.entries = {Entry("a", 0), Entry("b", 1)};
    SyncedEntry changed = Entry("a", 0);
    changed.etag = "\"a-2\"";
    const std::string journal = EncodeJournalHeader("g1") +
                                EncodeStateChange({StateChange::Kind::Put, changed}) +
                                EncodeStateChange({StateChange::Kind::Remove, Entry("b", 1)}) +
                                EncodeStateChange({StateChange::Kind::Put, Entry("c", 2)});
    SyncState folded = state;
    FoldJournal(folded, "g1", journal, "j");
    ASSERT_EQ(folded.entries.size(), 2u);
    EXPECT_EQ(folded.entries[0].etag, "\"a-2\"");
    EXPECT_EQ(folded.entries[1].uid, "c");

    // The last change cut short by a crash is left out; a journal of an older state changes
    // nothing.
    SyncState cut = state;
    // Dropping the last three bytes cuts the final put of "c", so only the changed "a" remains:
    // one entry.
    FoldJournal(cut, "g1", journal.substr(0, journal.size() - 3), "j");
    EXPECT_EQ(cut.entries.size(), 1u);
    SyncState old = state;
    // The journal's header says "g1" and the state is asked to fold as "g0", so not one change is
    // applied.
    FoldJournal(old, "g0", journal, "j");
    ExpectSameState(old, state);
    // So is a last line a power cut left as zeros.
    SyncState zeros = state;
    FoldJournal(zeros, "g1", journal + std::string(40, '\0') + "\n", "j");
    EXPECT_EQ(zeros.entries.size(), 2u);
    // A damaged line in the middle is an error, not a guess.
    SyncState damaged = state;
    // The bad "put\tx" line is followed by a valid line, so it is not a crash tail and the fold
    // must throw.
    EXPECT_THROW(FoldJournal(damaged, "g1",
                             EncodeJournalHeader("g1") + "put\tx\n" +
                                 EncodeStateChange({StateChange::Kind::Put, Entry("d", 0)}),
                             "j"),
                 SyncError);
}

// Write replaces the state file, Record only appends to the journal beside it, and Read returns
// the state with that journal folded in.
TEST(SyncStateFile, WritesWholeRecordsCheaplyAndReadsBackWithItsJournal) {
    TempFolder folder;
    const std::string outline = folder.file("amis.kxt");
    DirectoryLock lock(outline);
    SyncStateFile file(SyncStatePath(outline), lock);
    // With no state file yet, Read gives an empty optional rather than an empty state.
    EXPECT_FALSE(file.Read().has_value()) << "never synced";

    SyncState state = AwkwardState();
    file.Write(state);
    const std::string written = ReadFileBytes(SyncStatePath(outline));
    SyncedEntry added = Entry("c", 2);
    file.Record({StateChange::Kind::Put, added});
    file.Record({StateChange::Kind::Remove, state.entries[0]});
    // The state file's bytes are compared before and after the two records to show Record never
    // rewrites it.
    EXPECT_EQ(ReadFileBytes(SyncStatePath(outline)), written) << "a record leaves the state be";

    SyncState expected = state;
    ApplyStateChange(expected, {StateChange::Kind::Put, added});
    ApplyStateChange(expected, {StateChange::Kind::Remove, state.entries[0]});
    SyncStateFile again(SyncStatePath(outline), lock);
    ExpectSameState(*again.Read(), expected);

    // A record after a read goes on after the journal there; a whole write drops it.
    again.Record({StateChange::Kind::Put, Entry("d", 3)});
    ApplyStateChange(expected, {StateChange::Kind::Put, Entry("d", 3)});
    ExpectSameState(*SyncStateFile(SyncStatePath(outline), lock).Read(), expected);
    again.Write(expected);
    // A whole Write removes the journal file, since the state it writes already holds every
    // recorded change.
    EXPECT_FALSE(fileio::Examine(SyncJournalPath(SyncStatePath(outline))).exists);
    ExpectSameState(*SyncStateFile(SyncStatePath(outline), lock).Read(), expected);
}

// For each tail, the new file must drop the partial line, and its next record must land on a fresh
// line after it, not be glued to the partial bytes.
TEST(SyncStateFile, AJournalLineCutByACrashIsDroppedAndTheNextRecordsFollowIt) {
    // What a crash may leave of the line being written: its start, or zeros in its place.
    const std::string started =
        EncodeStateChange({StateChange::Kind::Put, Entry("b", 1)}).substr(0, 9);
    for (const std::string& tail : {started, std::string(30, '\0') + "\n"}) {
        TempFolder folder;
        const std::string outline = folder.file("amis.kxt");
        DirectoryLock lock(outline);
        const std::string statePath = SyncStatePath(outline);
        SyncStateFile file(statePath, lock);
        file.Write(SyncState{});
        file.Record({StateChange::Kind::Put, Entry("a", 0)});
        const std::string journal = ReadFileBytes(SyncJournalPath(statePath));
        WriteFileBytes(SyncJournalPath(statePath), journal + tail);

        SyncStateFile next(statePath, lock);
        // Only the put of "a" survives. The partial "b" line is not applied.
        ASSERT_EQ(next.Read()->entries.size(), 1u);
        next.Record({StateChange::Kind::Put, Entry("c", 2)});
        const SyncState read = *SyncStateFile(statePath, lock).Read();
        // Reading again sees "c" as the second entry, so the record appended after the damaged
        // tail was parsed as a line of its own.
        ASSERT_EQ(read.entries.size(), 2u);
        EXPECT_EQ(read.entries[1].uid, "c");
    }
}

TEST(SyncStateFile, ADamagedFileIsASyncErrorAndIsLeftAsItWas) {
    TempFolder folder;
    const std::string outline = folder.file("amis.kxt");
    DirectoryLock lock(outline);
    // A valid header followed by an entry line that ends in a lone backslash, an escape with
    // nothing after it.
    WriteFileBytes(SyncStatePath(outline), "Kalepo sync state\t1\tg\nentry\t\\");
    EXPECT_THROW(SyncStateFile(SyncStatePath(outline), lock).Read(), SyncError);
    // The file must still hold its damaged bytes after the failed Read, so reading never repairs
    // or rewrites it.
    EXPECT_EQ(ReadFileBytes(SyncStatePath(outline)), "Kalepo sync state\t1\tg\nentry\t\\");
}

} // namespace
} // namespace kalepo::sync
