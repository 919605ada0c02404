/*
 * Keeps a pair's sync state in a text file and records later changes in an append-only journal
 * beside it. The encoders write escaped, TAB-separated fields under a header that names the
 * version and a generation. The decoders split lines and fields back and throw SyncError naming
 * the bad line. FoldJournal applies a journal only when its header names the state's generation.
 * SyncStateFile shares `generation_` and `journal_` across its calls: Read and Write set the
 * generation, and Record appends to a journal it first rebuilds for that generation.
 */
#include "sync/sync_state.h"

#include "directory/directory_error.h"
#include "sync/journal_file.h"
#include "sync/sync_keys.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <unordered_map>
#include <unordered_set>

namespace kalepo::sync {

namespace {

// Both headers carry kVersion and a generation, so a decoder can reject an unknown format and tell
// a stale journal from a current one.
constexpr std::string_view kStateHeader = "Kalepo sync state";
constexpr std::string_view kJournalHeader = "Kalepo sync journal";
constexpr std::string_view kVersion = "1";
constexpr std::string_view kAccount = "account";
constexpr std::string_view kToken = "token";
constexpr std::string_view kEntry = "entry";
constexpr std::string_view kPut = "put";
constexpr std::string_view kRemove = "remove";
// Stands for kNoOrder in the order field; Number accepts digits only, so this text can never be
// read as an order.
constexpr std::string_view kNoOrderText = "-";
// An entry's fields before its title path: uid, href, etag, parent, order, title, the eight
// fields, the path's length.
constexpr std::size_t kEntryFixedFields = 6 + kFieldCount + 1;

std::string Joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces)
        text += piece;
    return text;
}

// After escaping, a field holds no TAB or '\n', so splitting a line on TAB and a text on '\n'
// stays exact; a field "a<TAB>b" is written as a, backslash, t, b.
void AppendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            out += c;
        }
    }
}

// The leading TAB makes each line its keyword followed by one field per TAB.
void AppendField(std::string& out, std::string_view text) {
    out += '\t';
    AppendEscaped(out, text);
}

// A damaged file: the text names the file and the line, counted from 1.
class Damage {
public:
    Damage(std::string_view name, std::size_t line) : name_(name), line_(line) {}
    [[noreturn]] void operator()(std::string_view reason) const {
        throw SyncError(Joined({"L'état de synchronisation ", name_, " est endommagé (ligne ",
                                std::to_string(line_), ") : ", reason}));
    }

private:
    std::string_view name_;
    std::size_t line_;
};

// Reverses AppendEscaped: a backslash followed by t gives a TAB, a backslash followed by another
// backslash gives one backslash, and any other letter after a backslash is damage.
std::string Unescaped(std::string_view text, const Damage& damage) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Moves past the backslash to its escape letter; reaching the end means the field ended on
        // a lone backslash.
        if (++i == text.size())
            damage("barre oblique inverse en fin de champ");
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case '0':
            out += '\0';
            break;
        default:
            damage("séquence d'échappement inconnue");
        }
    }
    return out;
}

// Always yields at least one field, even for an empty line, so callers may read fields[0] without
// a check. For the last field, tab is npos and substr clamps to the line's end. For example,
// "put<TAB>a<TAB>b" gives {"put", "a", "b"}.
std::vector<std::string> Fields(std::string_view line, const Damage& damage) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(Unescaped(line.substr(start, tab - start), damage));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

// At most 18 digits keeps the value below 10^18, inside unsigned long long, so stoull cannot fail
// on range, and the digit check leaves it nothing else to reject.
std::size_t Number(std::string_view text, const Damage& damage) {
    if (text.empty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        damage("nombre attendu");
    return static_cast<std::size_t>(std::stoull(std::string(text)));
}

// The order here must match EntryFrom and kEntryFixedFields. The path's length comes before its
// titles so the decoder can check their count: a path {"A", "B"} ends the line with the fields
// "2", "A", "B".
void AppendEntryFields(std::string& out, const SyncedEntry& entry) {
    AppendField(out, entry.uid);
    AppendField(out, entry.href);
    AppendField(out, entry.etag);
    AppendField(out, entry.place.parentUid);
    AppendField(out, entry.place.order == kNoOrder ? std::string(kNoOrderText)
                                                   : std::to_string(entry.place.order));
    AppendField(out, entry.content.title);
    for (const std::string& field : entry.content.fields)
        AppendField(out, field);
    AppendField(out, std::to_string(entry.titlePath.size()));
    for (const std::string& title : entry.titlePath)
        AppendField(out, title);
}

// The entry from a line's fields after its first one.
SyncedEntry EntryFrom(const std::vector<std::string>& fields, const Damage& damage) {
    // The keyword plus the fixed fields is the least an entry line can have, which is what a line
    // with an empty title path holds.
    if (fields.size() < 1 + kEntryFixedFields)
        damage("champs manquants");
    SyncedEntry entry;
    // Starts at 1 to skip the keyword, so "entry" state lines and "put" journal lines share this
    // parser.
    std::size_t at = 1;
    entry.uid = fields[at++];
    entry.href = fields[at++];
    entry.etag = fields[at++];
    entry.place.parentUid = fields[at++];
    const std::string& order = fields[at++];
    entry.place.order = order == kNoOrderText ? kNoOrder : Number(order, damage);
    entry.content.title = fields[at++];
    for (std::string& field : entry.content.fields)
        field = fields[at++];
    const std::size_t pathLength = Number(fields[at++], damage);
    // Exactly pathLength fields must follow; a length of "2" followed by three titles is damage.
    if (fields.size() - at != pathLength)
        damage("chemin de titres incomplet");
    entry.titlePath.assign(fields.begin() + static_cast<std::ptrdiff_t>(at), fields.end());
    if (entry.uid.empty() || entry.href.empty())
        damage("UID ou adresse de fiche vide");
    return entry;
}

// One line of the journal.
StateChange ChangeFrom(std::string_view line, const Damage& damage) {
    const std::vector<std::string> fields = Fields(line, damage);
    // "remove" needs exactly two fields; any other count falls through to the "put" test below and
    // is reported as an unknown line.
    if (fields[0] == kRemove && fields.size() == 2) {
        StateChange change;
        change.kind = StateChange::Kind::Remove;
        change.entry.uid = fields[1];
        return change;
    }
    if (fields[0] != kPut)
        damage("ligne inconnue");
    return {StateChange::Kind::Put, EntryFrom(fields, damage)};
}

// The lines of a text; `cutShort` tells whether the last one had no line end.
std::vector<std::string_view> Lines(std::string_view text, bool& cutShort) {
    // An empty text gives no lines. A final '\n' adds no empty line and leaves cutShort false;
    // "a\nb" gives {"a", "b"} with cutShort true.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            cutShort = true;
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    cutShort = false;
    return lines;
}

// The generation a header line names, after checking its kind and version.
std::string HeaderGeneration(std::string_view line, std::string_view kind, const Damage& damage) {
    // A header is exactly three fields: the kind, the version and a non-empty generation.
    const std::vector<std::string> fields = Fields(line, damage);
    if (fields.size() != 3 || fields[0] != kind)
        damage(Joined({"en-tête « ", kind, " » attendu"}));
    if (fields[1] != kVersion)
        damage(Joined({"version ", fields[1], " inconnue"}));
    if (fields[2].empty())
        damage("génération vide");
    return fields[2];
}

// Two draws, one shifted into the high 32 bits, give 16 hex digits; text has room for those plus
// the terminator. Each Write gets a fresh generation, so a journal of the former state stops
// matching.
std::string NewGeneration() {
    std::random_device random;
    char text[17];
    const unsigned long long value = (static_cast<unsigned long long>(random()) << 32) ^
                                     static_cast<unsigned long long>(random());
    std::snprintf(text, sizeof text, "%016llx", value);
    return text;
}

std::string FileErrorText(std::string_view what, std::string_view path, int error) {
    return Joined({what, path, " : ", RecordFileErrorText(error)});
}

// The changes a journal of that generation holds, as whole lines; nothing for any other journal.
std::string WholeLinesOfGeneration(const std::string& journalPath, std::string_view generation) {
    fileio::File file;
    std::string text;
    if (!fileio::OpenExisting(journalPath, fileio::OpenMode::ReadOnly, file) ||
        !fileio::ReadAll(file, text))
        return {};
    const std::size_t headerEnd = text.find('\n');
    if (headerEnd == std::string::npos ||
        text.substr(0, headerEnd + 1) != EncodeJournalHeader(generation))
        return {};
    // Whole lines only, and not a last one that a power cut left damaged: the lines added after
    // it would make it a damaged line in the middle.
    std::size_t wholeEnd = text.rfind('\n') + 1;
    // Only when at least one line follows the header.
    if (wholeEnd > headerEnd + 1) {
        // wholeEnd - 2 is the last whole line's final character, so the search finds the '\n'
        // before it. For "H\nA\nB\nC", wholeEnd is just after "B\n" and B is the line checked.
        const std::size_t lastStart = text.rfind('\n', wholeEnd - 2) + 1;
        try {
            ChangeFrom(std::string_view(text).substr(lastStart, wholeEnd - 1 - lastStart),
                       Damage(journalPath, 0));
        } catch (const SyncError&) {
            // A last whole line that does not parse is dropped along with anything after it.
            wholeEnd = lastStart;
        }
    }
    // The lines between the header and wholeEnd, each still ending in '\n'.
    return text.substr(headerEnd + 1, wholeEnd - headerEnd - 1);
}

} // namespace

std::string SyncStatePath(const std::string& outlinePath) {
    std::string path = RecordFilePath(outlinePath);
    // Swaps the last four characters of the record path, so that path must be at least four
    // characters long.
    path.replace(path.size() - 4, 4, ".kxs");
    return path;
}

std::string SyncJournalPath(const std::string& statePath) {
    return statePath + "-journal";
}

// Finds the entry by a linear search on UID. Removing an absent UID does nothing. A put replaces
// in place, keeping the entry's position, or appends at the end.
void ApplyStateChange(SyncState& state, const StateChange& change) {
    const auto same = std::find_if(state.entries.begin(), state.entries.end(),
                                   [&](const SyncedEntry& e) { return e.uid == change.entry.uid; });
    if (change.kind == StateChange::Kind::Remove) {
        if (same != state.entries.end())
            state.entries.erase(same);
    } else if (same != state.entries.end()) {
        *same = change.entry;
    } else {
        state.entries.push_back(change.entry);
    }
}

// Writes the header, then the account, token and entry lines in the vector's order; the reserve is
// only a size estimate.
std::string EncodeSyncState(const SyncState& state, std::string_view generation) {
    std::string out;
    out.reserve(64 + state.entries.size() * 160);
    out += kStateHeader;
    AppendField(out, kVersion);
    AppendField(out, generation);
    out += '\n';
    out += kAccount;
    AppendField(out, state.account.url);
    AppendField(out, state.account.user);
    AppendField(out, state.account.addressBook);
    AppendField(out, state.account.trustedCertificateSha256);
    out += '\n';
    out += kToken;
    AppendField(out, state.syncToken);
    out += '\n';
    for (const SyncedEntry& entry : state.entries) {
        out += kEntry;
        AppendEntryFields(out, entry);
        out += '\n';
    }
    return out;
}

DecodedState DecodeSyncState(std::string_view text, std::string_view name) {
    bool cutShort = false;
    const std::vector<std::string_view> lines = Lines(text, cutShort);
    if (lines.empty())
        Damage(name, 1)("fichier vide");
    // A state is written whole, so any last line without a line end is damage, unlike in the
    // journal.
    if (cutShort)
        Damage(name, lines.size())("dernière ligne incomplète");
    DecodedState decoded;
    decoded.generation = HeaderGeneration(lines[0], kStateHeader, Damage(name, 1));
    bool account = false;
    bool token = false;
    std::unordered_set<std::string> uids;
    std::unordered_set<std::string> hrefs;
    // Account and token lines may sit anywhere among the entries, but only once each; a second one
    // matches no branch and is reported as an unknown line.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const Damage damage(name, i + 1);
        const std::vector<std::string> fields = Fields(lines[i], damage);
        if (fields[0] == kAccount && !account && fields.size() == 5) {
            decoded.state.account = {fields[1], fields[2], fields[3], fields[4]};
            account = true;
        } else if (fields[0] == kToken && !token && fields.size() == 2) {
            decoded.state.syncToken = fields[1];
            token = true;
        } else if (fields[0] == kEntry) {
            SyncedEntry entry = EntryFrom(fields, damage);
            // UIDs and hrefs must each be unique across all entries.
            if (!uids.insert(entry.uid).second)
                damage("UID en double");
            if (!hrefs.insert(entry.href).second)
                damage("adresse de fiche en double");
            decoded.state.entries.push_back(std::move(entry));
        } else {
            damage("ligne inconnue");
        }
    }
    // Reported at the last line, since no single line is at fault.
    if (!account || !token)
        Damage(name, lines.size())("compte ou jeton manquant");
    return decoded;
}

// Same shape as the state header but with another kind, so neither file passes for the other.
std::string EncodeJournalHeader(std::string_view generation) {
    std::string out(kJournalHeader);
    AppendField(out, kVersion);
    AppendField(out, generation);
    out += '\n';
    return out;
}

// A removal carries only the UID. A put carries the whole entry in the same layout as a state
// line, so EntryFrom reads both.
std::string EncodeStateChange(const StateChange& change) {
    std::string out;
    if (change.kind == StateChange::Kind::Remove) {
        out += kRemove;
        AppendField(out, change.entry.uid);
    } else {
        out += kPut;
        AppendEntryFields(out, change.entry);
    }
    out += '\n';
    return out;
}

void FoldJournal(SyncState& state, std::string_view generation, std::string_view journal,
                 std::string_view name) {
    bool cutShort = false;
    std::vector<std::string_view> lines = Lines(journal, cutShort);
    // The line without an end is the change being recorded when the run stopped.
    if (cutShort)
        lines.pop_back(); // the change being recorded when the run stopped
    if (lines.empty())
        return;
    // A journal of another generation predates the last Write and is ignored.
    if (HeaderGeneration(lines[0], kJournalHeader, Damage(name, 1)) != generation)
        return;
    std::vector<StateChange> changes;
    // Every line is parsed before any is applied, so a damaged middle line throws with the state
    // left untouched.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const Damage damage(name, i + 1);
        try {
            changes.push_back(ChangeFrom(lines[i], damage));
        } catch (const SyncError&) {
            // The last line may be what a power cut left of the change being recorded (on some
            // file systems, zeros where its bytes were to go); any other is damage.
            if (i + 1 < lines.size())
                throw;
        }
    }
    // The entries by UID, so that a long journal costs no more than its length.
    std::unordered_map<std::string, std::size_t> at;
    // Maps each UID to its index, so each change is found without a linear search.
    for (std::size_t i = 0; i < state.entries.size(); ++i)
        at.emplace(state.entries[i].uid, i);
    // Removals only mark the slot, because erasing would shift the indexes held in the map.
    std::vector<bool> removed(state.entries.size(), false);
    for (StateChange& change : changes) {
        const auto there = at.find(change.entry.uid);
        if (change.kind == StateChange::Kind::Remove) {
            // Removing a UID that is absent does nothing. Erasing it from the map makes a later
            // put of the same UID append anew: with [A, B], "remove A" then "put A" gives [B, A].
            if (there != at.end()) {
                removed[there->second] = true;
                at.erase(there);
            }
        } else if (there != at.end()) {
            state.entries[there->second] = std::move(change.entry);
        } else {
            at.emplace(change.entry.uid, state.entries.size());
            state.entries.push_back(std::move(change.entry));
            removed.push_back(false);
        }
    }
    // Compacts the kept entries in place, preserving their order.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < state.entries.size(); ++i) {
        if (removed[i])
            continue;
        if (kept != i)
            state.entries[kept] = std::move(state.entries[i]);
        ++kept;
    }
    state.entries.resize(kept);
}

// The lock is taken only to show the caller holds it; it is not stored.
SyncStateFile::SyncStateFile(std::string statePath, const DirectoryLock&)
    : path_(std::move(statePath)) {}

std::optional<SyncState> SyncStateFile::Read() {
    fileio::File file;
    if (fileio::Result r = fileio::OpenExisting(path_, fileio::OpenMode::ReadOnly, file); !r) {
        // A missing state file is the never-synced case and yields no state; any other open
        // failure is an error.
        if (r.error == ENOENT)
            return std::nullopt;
        throw SyncError(
            FileErrorText("Impossible de lire l'état de synchronisation ", path_, r.error));
    }
    std::string text;
    if (fileio::Result r = fileio::ReadAll(file, text); !r)
        throw SyncError(
            FileErrorText("Impossible de lire l'état de synchronisation ", path_, r.error));
    DecodedState decoded = DecodeSyncState(text, path_);
    const std::string journalPath = SyncJournalPath(path_);
    fileio::File journal;
    // A missing journal is normal; any other failure to open it is an error.
    if (fileio::Result r = fileio::OpenExisting(journalPath, fileio::OpenMode::ReadOnly, journal);
        r) {
        std::string lines;
        if (fileio::Result read = fileio::ReadAll(journal, lines); !read)
            throw SyncError(FileErrorText("Impossible de lire le journal de synchronisation ",
                                          journalPath, read.error));
        FoldJournal(decoded.state, decoded.generation, lines, journalPath);
    } else if (r.error != ENOENT) {
        throw SyncError(FileErrorText("Impossible de lire le journal de synchronisation ",
                                      journalPath, r.error));
    }
    generation_ = decoded.generation;
    // Resets journal_, so the next Record rebuilds the journal for the generation just read.
    journal_ = fileio::File();
    return std::move(decoded.state);
}

void SyncStateFile::Write(const SyncState& state) {
    const std::string generation = NewGeneration();
    const std::string text = EncodeSyncState(state, generation);
    auto fail = [&](int error) {
        throw SyncError(
            FileErrorText("Impossible d'enregistrer l'état de synchronisation ", path_, error));
    };
    const std::string target = fileio::ResolveLinks(path_);
    fileio::File file;
    std::string temporary;
    // The temporary is created in the target's folder, then flushed, closed and put over the
    // target with Replace.
    if (fileio::Result r =
            fileio::CreateTemporaryBeside(fileio::FolderOf(target), target, file, temporary);
        !r)
        fail(r.error);
    fileio::Result r = fileio::WriteAll(file, text.data(), text.size());
    if (r)
        r = fileio::Flush(file);
    // A close error counts only when every earlier step succeeded, so the first error is the one
    // reported.
    if (const int error = file.close(); r && error != 0)
        r = {error};
    if (r)
        r = fileio::Replace(temporary, target);
    // On failure the temporary is removed and the former state file is left in place.
    if (!r) {
        fileio::Remove(temporary);
        fail(r.error);
    }
    // Flushes the folder so the replacement itself is on disk.
    fileio::FlushFolder(fileio::FolderOf(target));
    // The journal followed the former generation: the new state holds all it said.
    journal_ = fileio::File();
    generation_ = generation;
    // Even if this removal leaves the old journal, its header names the former generation and
    // FoldJournal ignores it.
    fileio::Remove(SyncJournalPath(target));
}

void SyncStateFile::Record(const StateChange& change) {
    const std::string journalPath = SyncJournalPath(fileio::ResolveLinks(path_));
    auto fail = [&](int error) {
        throw SyncError(FileErrorText("Impossible d'enregistrer le journal de synchronisation ",
                                      journalPath, error));
    };
    // With no generation known yet, Read supplies one; only its generation is kept, and no state
    // file is an error.
    if (generation_.empty()) {
        if (!Read())
            throw SyncError(Joined({"L'état de synchronisation ", path_, " n'existe pas"}));
    }
    // The first Record after a Read or Write builds the journal before appending.
    if (!journal_.isOpen()) {
        // The journal of this generation is put in place whole, header first, so that no reader
        // ever meets one without it; whole lines that a journal of this very generation held
        // already (recorded after a Read) are kept, a line cut short is not.
        std::string start = EncodeJournalHeader(generation_);
        // Keeps the whole lines a journal of this same generation already held, so changes
        // recorded since a Read survive.
        start += WholeLinesOfGeneration(journalPath, generation_);
        fileio::File file;
        std::string temporary;
        // The journal is also written to a temporary and put in place with Replace, so it appears
        // complete with its header.
        if (fileio::Result r = fileio::CreateTemporaryBeside(fileio::FolderOf(journalPath), path_,
                                                             file, temporary);
            !r)
            fail(r.error);
        fileio::Result r = fileio::WriteAll(file, start.data(), start.size());
        if (r)
            r = fileio::Flush(file);
        if (const int error = file.close(); r && error != 0)
            r = {error};
        if (r)
            r = fileio::Replace(temporary, journalPath);
        if (!r) {
            fileio::Remove(temporary);
            fail(r.error);
        }
        fileio::FlushFolder(fileio::FolderOf(journalPath));
        // Later Records append to this open file without rebuilding it.
        if (fileio::Result open = OpenForAppending(journalPath, journal_); !open)
            fail(open.error);
    }
    const std::string line = EncodeStateChange(change);
    // Each change is written and its data flushed before returning, so a recorded change is on
    // disk before the caller moves on.
    if (fileio::Result r = fileio::WriteAll(journal_, line.data(), line.size()); !r)
        fail(r.error);
    if (fileio::Result r = FlushData(journal_); !r)
        fail(r.error);
}

} // namespace kalepo::sync
