/*
 * Runs one sync through session::Session, either on the caller's objects or, for a dry run, on
 * copies. In a dry run, ReadOnlyServer passes reads through to the real server and keeps each
 * write in memory by href, and later fetches in the same run return those writes. NoSaver drops
 * every save, so a dry run leaves the tree, the state, the server and the files as they were.
 * RandomUid draws version 4 UUIDs from a generator of its own in each thread.
 */
#include "sync/sync_run.h"

#include "sync/entry_content.h"
#include "sync/sync_session.h"

#include <cstdio>
#include <map>
#include <random>

namespace kalepo::sync {

namespace {

class ReadOnlyServer : public CardServer {
public:
    explicit ReadOnlyServer(CardServer& server) : server_(server) {}
    RemoteChanges changesSince(const std::string& token,
                               const std::map<std::string, std::string>& known) override {
        return server_.changesSince(token, known);
    }
    WriteResult create(const std::string& href, const std::string& text) override {
        written_[href] = text;
        return {};
    }
    WriteResult update(const std::string& href, const std::string&,
                       const std::string& text) override {
        written_[href] = text;
        return {};
    }
    WriteResult remove(const std::string& href, const std::string&) override {
        // A removal is kept as an empty optional, created if the href was not there, so that fetch
        // then reports the card as gone.
        written_[href].reset();
        return {};
    }
    std::optional<RemoteCard> fetch(const std::string& href) override {
        if (const auto there = written_.find(href); there != written_.end()) {
            if (!there->second)
                return std::nullopt;
            // Gives back the text as it would have been written, with kEtagNotSent in place of an
            // etag.
            return RemoteCard{href, std::string(kEtagNotSent), *there->second};
        }
        return server_.fetch(href);
    }
    std::string addressBookPath() const override { return server_.addressBookPath(); }

private:
    CardServer& server_;
    std::map<std::string, std::optional<std::string>> written_;
};

class NoSaver : public StateSaver {
public:
    void SavePair(const DirectoryTree&) override {}
    void SaveState(const SyncState&) override {}
    void Record(const StateChange&) override {}
};

} // namespace

std::string RandomUid() {
    // Seeded once per thread from six random_device values mixed by seed_seq.
    static thread_local std::mt19937_64 generator{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    // Clears bits 12 to 15 and sets them to 0100, the version digit that begins the third group.
    const std::uint64_t high = (generator() & ~0xF000ULL) | 0x4000ULL;            // version 4
    // Sets the top two bits of the low half to 10, the variant that begins the fourth group.
    const std::uint64_t low = (generator() & ~(0xC0ULL << 56)) | (0x80ULL << 56); // RFC 4122
    // Thirty-six characters and the terminating NUL.
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx",
                  static_cast<unsigned>(high >> 32), static_cast<unsigned>((high >> 16) & 0xFFFF),
                  static_cast<unsigned>(high & 0xFFFF), static_cast<unsigned>(low >> 48),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
    return text;
}

SyncOutcome RunSync(DirectoryTree& tree, SyncState& state, CardServer& server,
                    const SyncOptions& options, StateSaver& saver) {
    if (!options.dryRun)
        return session::Session(tree, state, server, options, saver).Run();
    // A run on copies against a server that is only read: what it would do, exactly, and
    // nothing done.
    DirectoryTree copy = CopyTree(tree);
    SyncState stateCopy = state;
    ReadOnlyServer readOnly(server);
    NoSaver none;
    SyncOutcome outcome = session::Session(copy, stateCopy, readOnly, options, none).Run();
    outcome.dryRun = true;
    return outcome;
}

} // namespace kalepo::sync
