#pragma once
// An entry and its card on the server.
//
// Kalepo maps the title (FN and N, with X-KALEPO-TITLE for an empty title, as the export does),
// the eight fields (vcard_mapping.h: one TEL, EMAIL, URL, ADR, NOTE each), and the entry's place
// (CATEGORIES for other programs, X-KALEPO-PARENT and X-KALEPO-ORDER for Kalepo: sync_keys.h).
// A card read for a sync puts the first value of each field's kind (by PREF) into the field; the
// others stay on the server and nowhere else: unlike an import, a sync puts nothing in the notes,
// or the notes would grow at each round trip. A card written over one the server holds is
// patched: only the mapped properties whose values changed are replaced, added or removed, and
// every other line (a photo, a birthday, an organisation, a second number) stays as it was.

#include "sync/sync_keys.h"
#include "sync/sync_types.h"
#include "vcard/vcard_import.h"

#include <string>
#include <string_view>
#include <vector>

namespace kalepo::sync {

// Where a card puts its entry.
struct CardPlace {
    std::string parentUid;              // X-KALEPO-PARENT; empty when not said (top level)
    std::size_t order = kNoOrder;       // X-KALEPO-ORDER; kNoOrder when not said
    bool hasCategories = false;         // whether the card has CATEGORIES at all
    std::vector<std::string> ancestors; // the first path of CATEGORIES, as titles (code page)
    bool operator==(const CardPlace&) const = default;
    // Whether Kalepo wrote the place (a card made elsewhere has neither property).
    bool kalepoPlace() const { return !parentUid.empty() || order != kNoOrder; }
};

struct CardReading {
    std::string uid; // empty when the card has none
    EntryContent content;
    CardPlace place;
    // What fitting the card's texts into the entry took: characters the code page lacks made
    // "?", control characters dropped, texts cut to their field. Titles are never cut: the tree
    // holds a title of any length, and one cut here would come back shorter to its own side.
    std::vector<vcard::Change> changes;
};

// A vCard 3.0 or 4.0 card's text as an entry; SyncError when the text is no card.
CardReading ReadCard(std::string_view text);

// The card of an entry: vCard 3.0 text of its own when `previousServerText` is none, else that
// card patched (in its own version). The UID is written only where the card has none.
std::string WriteCard(const std::string& uid, const EntryContent& content, const CardPlace& place,
                      const std::string* previousServerText);

} // namespace kalepo::sync
