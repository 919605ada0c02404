#pragma once
// The merge of an entry changed on both sides, field by field against the version last synced.

#include "sync/sync_types.h"

#include <string>
#include <string_view>
#include <vector>

namespace kalepo::sync {

// The title among the fields a merge speaks of, after the eight fields.
inline constexpr std::size_t kTitleField = kFieldCount;

struct MergeResult {
    EntryContent merged;
    // The fields (kTitleField for the title) that both sides changed to different values: the
    // merged entry keeps Kalepo's value there.
    std::vector<std::size_t> conflicts;
};

// Each field: the same on both sides, it stays; changed on one side only, that side's value;
// changed on both to different values, Kalepo's value and a conflict. Without a version last
// synced (the first sync, or a state file lost) nothing says which side changed: a field empty
// on one side takes the other's value, and two different values are a conflict.
MergeResult MergeContent(const EntryContent* base, const EntryContent& local,
                         const EntryContent& remote);

// The field's name as the window labels it (UTF-8).
std::string_view FieldLabel(std::size_t field);

// When a conflict was found, as the user's clock tells it.
struct ConflictTime {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
};

// What follows the server's title in its copy's title, up to the time.
inline constexpr std::string_view kServerCopyMark = " (version du serveur ";

// The title of the sibling that keeps the server's version of a conflicting entry:
// "TITRE (version du serveur AAAA-MM-JJ HH-MM)".
std::string ServerCopyTitle(std::string_view serverTitle, const ConflictTime& time);

} // namespace kalepo::sync
