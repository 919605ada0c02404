/*
 * Merges an entry's contents field by field, with the title handled after the fields, and builds
 * the title of the sibling that keeps the server's version.
 */
#include "sync/sync_merge.h"

#include "vcard/vcard_mapping.h"

#include <cstdio>

namespace kalepo::sync {

namespace {

// Index kTitleField stands for the title; every lower index is a position in fields.
const std::string& Field(const EntryContent& content, std::size_t field) {
    return field == kTitleField ? content.title : content.fields[field];
}

std::string& Field(EntryContent& content, std::size_t field) {
    return field == kTitleField ? content.title : content.fields[field];
}

} // namespace

MergeResult MergeContent(const EntryContent* base, const EntryContent& local,
                         const EntryContent& remote) {
    MergeResult result;
    result.merged = local;
    // The inclusive bound makes the title the last field compared.
    for (std::size_t field = 0; field <= kTitleField; ++field) {
        const std::string& mine = Field(local, field);
        const std::string& theirs = Field(remote, field);
        if (mine == theirs)
            continue;
        // Example: base "A", local "A", remote "B" takes "B"; base "A", local "C", remote "B"
        // keeps "C" and reports a conflict; base "A", local "C", remote "A" keeps "C".
        const bool tookTheirs = base ? mine == Field(*base, field) : mine.empty();
        const bool keptMine = base ? theirs == Field(*base, field) : theirs.empty();
        if (tookTheirs)
            Field(result.merged, field) = theirs;
        else if (!keptMine)
            result.conflicts.push_back(field);
    }
    return result;
}

std::string_view FieldLabel(std::size_t field) {
    return field == kTitleField ? vcard::kTitleLabel : vcard::kFieldMappings[field].label;
}

std::string ServerCopyTitle(std::string_view serverTitle, const ConflictTime& time) {
    char stamp[32];
    // The closing parenthesis ends the one that kServerCopyMark opens; snprintf cuts the text to
    // fit the 32 bytes.
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d-%02d)", time.year, time.month, time.day,
                  time.hour, time.minute);
    return std::string(serverTitle) + std::string(kServerCopyMark) + stamp;
}

} // namespace kalepo::sync
