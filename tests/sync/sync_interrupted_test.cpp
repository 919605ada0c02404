// A sync stopped at each of its steps (every request to the server, every save), as a kill, a
// power cut or a server gone would stop it, then run again from what the files hold: it ends
// where a sync that was never stopped ends, with nothing made twice and nothing lost.

#include "directory/directory_file.h"
#include "sync/card_content.h"
#include "sync/entry_content.h"
#include "tests/support/temp_folder.h"
#include "tests/sync/sync_test_support.h"

#include <gtest/gtest.h>

namespace kalepo::sync {
namespace {

using namespace testing;
using kalepo::testing::ReadFileBytes;
using kalepo::testing::TempFolder;
using kalepo::testing::WriteFileBytes;

constexpr std::size_t kTelPrive = 0, kMail = 4;

// Counts the steps of a run and stops it at one of them.
struct Killer {
    std::size_t step = 0;
    std::size_t at = 0; // 0: never
    void Tick() {
        if (at != 0 && ++step == at)
            throw SyncError("arrêt");
    }
};

class KillableServer : public CardServer {
public:
    KillableServer(CardServer& server, Killer& killer) : server_(server), killer_(killer) {}
    RemoteChanges changesSince(const std::string& token,
                               const std::map<std::string, std::string>& known) override {
        killer_.Tick();
        return server_.changesSince(token, known);
    }
    // A write is stopped either before it reaches the server or after it was made there and
    // before its answer came back.
    WriteResult create(const std::string& href, const std::string& text) override {
        killer_.Tick();
        WriteResult result = server_.create(href, text);
        killer_.Tick();
        return result;
    }
    WriteResult update(const std::string& href, const std::string& etag,
                       const std::string& text) override {
        killer_.Tick();
        WriteResult result = server_.update(href, etag, text);
        killer_.Tick();
        return result;
    }
    WriteResult remove(const std::string& href, const std::string& etag) override {
        killer_.Tick();
        WriteResult result = server_.remove(href, etag);
        killer_.Tick();
        return result;
    }
    std::optional<RemoteCard> fetch(const std::string& href) override {
        killer_.Tick();
        return server_.fetch(href);
    }
    std::string addressBookPath() const override { return server_.addressBookPath(); }

private:
    CardServer& server_;
    Killer& killer_;
};

class KillableSaver : public StateSaver {
public:
    KillableSaver(StateSaver& saver, Killer& killer) : saver_(saver), killer_(killer) {}
    void SavePair(const DirectoryTree& tree) override {
        killer_.Tick();
        saver_.SavePair(tree);
    }
    void SaveState(const SyncState& state) override {
        killer_.Tick();
        saver_.SaveState(state);
    }
    void Record(const StateChange& change) override {
        killer_.Tick();
        saver_.Record(change);
    }

private:
    StateSaver& saver_;
    Killer& killer_;
};

// One sync as kalepo-cli runs it: the folder locked, the pair and the state loaded, the run.
SyncOutcome SyncOnDisk(const std::string& outline, CardServer& server, Killer& killer) {
    DirectoryLock lock(outline);
    DirectoryTree tree = LoadDirectory(outline, RecordAccess::ReadWrite, lock);
    SyncState state = SyncStateFile(SyncStatePath(outline), lock).Read().value_or(SyncState{});
    PairStateSaver saver(outline, lock);
    KillableServer killable(server, killer);
    KillableSaver killableSaver(saver, killer);
    SyncOptions options;
    options.now = kNow;
    return RunSync(tree, state, killable, options, killableSaver);
}

DirectoryTree Loaded(const std::string& outline) {
    return LoadDirectory(outline);
}

// The files of a folder and a server, to start again from.
struct Snapshot {
    std::vector<std::pair<std::string, std::optional<std::string>>> files;
    FakeCardServer server;
};

Snapshot Take(const std::vector<std::string>& paths, const FakeCardServer& server) {
    Snapshot snapshot{{}, server};
    for (const std::string& path : paths) {
        snapshot.files.emplace_back(
            path, fileio::Examine(path).exists ? std::optional(ReadFileBytes(path)) : std::nullopt);
    }
    return snapshot;
}

void Restore(const Snapshot& snapshot, FakeCardServer& server) {
    for (const auto& [path, bytes] : snapshot.files) {
        if (bytes)
            WriteFileBytes(path, *bytes);
        else
            fileio::Remove(path);
    }
    server = snapshot.server;
}

class Interrupted : public ::testing::TestWithParam<bool> {};

TEST_P(Interrupted, ASyncStoppedAtAnyStepResumesToTheSameEnd) {
    TempFolder folder;
    const std::string outline = folder.file("amis.kxt");
    const std::vector<std::string> files = {outline, RecordFilePath(outline),
                                            SyncStatePath(outline),
                                            SyncJournalPath(SyncStatePath(outline))};
    FakeCardServer server;
    server.rewriteCards = GetParam();
    SaveDirectory(Tree("Amis\n\tJean\n\tPaul\n\tAnne\nTravail\n\tLuc\n\tMax\nVoisins\n\tEve\n"),
                  outline);
    Killer never;
    SyncOnDisk(outline, server, never);

    // Work for every kind of step: on this side an edit, a conflict, a move, a deletion, a new
    // folder with two entries; on the phone an edit, a new card in a new place, a deletion, an
    // edit of an entry deleted here.
    {
        DirectoryTree tree = Loaded(outline);
        SetField(tree, "Amis/Jean", kTelPrive, "01 ici");
        SetField(tree, "Amis/Paul", kTelPrive, "02 ici");
        tree.MoveNode(Find(tree, "Travail/Max"), Find(tree, "Amis"));
        tree.DeleteEntry(Find(tree, "Voisins"));
        DirectoryNode* club = tree.AddChildEntry(nullptr, "Club", std::make_unique<EntryRecord>());
        // Twins, alike in all: only the state can tell which card is whose.
        tree.AddChildEntry(club, "Zo\xE9", std::make_unique<EntryRecord>());
        tree.AddChildEntry(club, "Zo\xE9", std::make_unique<EntryRecord>());
        SaveDirectory(tree, outline);
    }
    auto phoneSets = [&](std::string_view title, std::string_view start, std::string_view line) {
        server.PhoneEdit(HrefOf(server, title), [&](std::string text) {
            std::string edited = ReplaceLine(text, start, line);
            if (edited == ReplaceLine(text, "\x01", ""))
                edited = ReplaceLine(text, "END:VCARD", std::string(line) + "\r\nEND:VCARD");
            return edited;
        });
    };
    phoneSets("Jean", "EMAIL", "EMAIL:jean@tel");
    phoneSets("Paul", "TEL", "TEL;TYPE=home:02 tel");
    phoneSets("Eve", "EMAIL", "EMAIL:eve@tel");
    server.PhoneErase(HrefOf(server, "Anne"));
    server.PhonePut("/dav/alice/contacts/new.vcf",
                    PhoneCard("new", "Nina", {"CATEGORIES:Sport/V\xC3\xA9lo", "TEL:07"}));
    const Snapshot start = Take(files, server);

    // The sync that was never stopped, and how many steps it takes.
    Killer counting;
    counting.at = static_cast<std::size_t>(-1);
    SyncOnDisk(outline, server, counting);
    const std::string endTree = Dump(Loaded(outline));
    const std::string endServer = ServerDump(server);
    ASSERT_EQ(endServer, Projection(Loaded(outline)));
    ASSERT_GT(counting.step, 20u);

    for (std::size_t at = 1; at <= counting.step; ++at) {
        Restore(start, server);
        Killer killer;
        killer.at = at;
        EXPECT_THROW(SyncOnDisk(outline, server, killer), SyncError) << "step " << at;
        Killer resume;
        SyncOnDisk(outline, server, resume);
        EXPECT_EQ(Dump(Loaded(outline)), endTree) << "stopped at step " << at;
        EXPECT_EQ(ServerDump(server), endServer) << "stopped at step " << at;
        // And nothing is left to do.
        const SyncOutcome after = SyncOnDisk(outline, server, resume);
        EXPECT_EQ(after.cards, (SideCounts{})) << "stopped at step " << at;
        EXPECT_EQ(after.entries, (SideCounts{})) << "stopped at step " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, Interrupted, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "RewritingCards" : "KeepingCards");
                         });

TEST(Interrupted, ALostStateFileAfterAStopMakesNoDuplicate) {
    TempFolder folder;
    const std::string outline = folder.file("amis.kxt");
    FakeCardServer server;
    SaveDirectory(Tree("Amis\n\tJean\n\tPaul\nTravail\n"), outline);
    Killer killer;
    killer.at = 8; // in the middle of making the cards
    EXPECT_THROW(SyncOnDisk(outline, server, killer), SyncError);
    fileio::Remove(SyncStatePath(outline));
    fileio::Remove(SyncJournalPath(SyncStatePath(outline)));
    Killer never;
    SyncOnDisk(outline, server, never);
    EXPECT_EQ(server.CardCount(), 4u);
    EXPECT_EQ(ServerDump(server), Projection(Loaded(outline)));
    EXPECT_EQ(Loaded(outline).EntryCount(), 4u);
}

} // namespace
} // namespace kalepo::sync
