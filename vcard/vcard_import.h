#pragma once
// Cards read from a vCard file added to a directory: each card becomes a new entry, at the place
// in the exported tree its card keeps (X-KALEPO-ORDER and X-KALEPO-PARENT), else at the place its
// CATEGORIES names. A file in which any card gives those properties another meaning (as the
// CardDAV sync writes them: a parent's UID, a rank from 0) goes wholly by CATEGORIES. Nothing
// that is already in the tree changes.

#include "directory/directory_tree.h"
#include "vcard_ordered_entries.h"
#include "vcard_path_places.h"
#include "vcard_progress.h"
#include "vcard_reader.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalepo::vcard {

// Something a card's text had to undergo to fit its entry.
struct Change {
    enum Kind {
        Cut,            // longer than its field: `count` characters cut to `capacity`
        Replaced,       // `count` characters the code page cannot hold became "?"
        LineBreaks,     // a one-line text's line breaks became spaces
        Tabs,           // a one-line text's TABs became spaces
        Controls,       // `count` other control characters were dropped
        LeadingBlanks,  // a title's leading spaces and TABs were dropped
        ExtrasInNotes,  // further values of one kind went into the notes; `labels` names them
        DepthCut,       // a path of `count` levels cut to `capacity`
        UnknownCharset, // of the card: `labels` names a character set read the usual way
        BinaryText,     // of the card: property `labels` was BASE64 data that is not text
        NestedCard,     // of the card: a card inside it, at line `count`, left out
        MalformedLine,  // of the card: line `count` is not a property, left out
        NoField,        // of the card: property `labels` (a picture, a sound, a key) can go
                        // into no field, left out
    };
    Kind kind;
    std::string_view label; // the field, as the window labels it
    std::size_t count = 0;
    std::size_t capacity = 0;
    std::string labels;
    bool readAsUtf8 = false; // UnknownCharset: read as UTF-8, else as Windows-1252
};

struct CardReport {
    std::size_t card = 0; // its place among the cards added, counted from 1
    std::size_t line = 0; // the line of its BEGIN:VCARD
    std::string title;    // the entry's title as stored (code page)
    std::vector<Change> changes;
};

// Bounds on what a card may make. A title is cut to what the window holds; a path deeper than
// any real directory is cut there, so that no card can make an outline whose size grows with the
// square of its own (each level is one more TAB on every line below it).
inline constexpr std::size_t kTitleCapacity = 255;
inline constexpr std::size_t kDepthBound = 64;

struct ImportResult {
    std::size_t added = 0;
    std::vector<CardReport> changed; // only the cards with changes, in file order
    std::vector<FileNote> notes;     // lines between cards and cards cut short, in file order
};

// Adds the cards of a vCard file's bytes to the tree (FormatError for a file that is not vCard,
// after which the tree may hold some of its cards). A card that keeps its place in an exported
// tree goes there (OrderedEntries); any other goes by CATEGORIES (PathPlaces): a card without it
// goes under the top-level entry titled `fallbackTitle` (code page), made if missing.
// `progress`, when given, hears after each card of the file's lines read so far and may stop the
// import (Cancelled, the tree then holding some of the cards: the caller drops it).
ImportResult ImportText(std::string_view fileBytes, std::string_view fallbackTitle,
                        DirectoryTree& tree, const Progress& progress = {});
// The same for cards already read.
ImportResult ImportCards(const std::vector<Card>& cards, std::string_view fallbackTitle,
                         DirectoryTree& tree);

// The same, one card at a time, for cards read one after another (ForEachCard). Finish puts in
// the tree the entries held until every card was read.
class CardImporter {
public:
    CardImporter(DirectoryTree& tree, std::string_view fallbackTitle);
    ~CardImporter();
    CardImporter(const CardImporter&) = delete;
    CardImporter& operator=(const CardImporter&) = delete;

    void Add(const Card& card);
    void Finish();
    ImportResult& result() { return result_; }

    struct Content;

private:
    struct LastPlace {
        bool hasPlace;
        std::string place;
        DirectoryNode* parent;
        std::vector<Change> changes;
    };
    DirectoryNode* ParentOf(bool hasPlace, const std::string& place, std::vector<Change>& changes);
    // Where a card placed by its CATEGORIES goes (none: the top level).
    DirectoryNode* PlaceOf(bool hasPlace, const std::string& place, std::string_view title,
                           std::vector<Change>& changes);
    // Puts the cards held for their order numbers where their CATEGORIES say, in file order.
    void PlaceHeldByCategories();
    // Adds changes found after a card was read to its report, the reports kept in file order.
    void JoinLate(std::vector<CardReport>& late);

    DirectoryTree& tree_;
    std::string fallbackTitle_;
    PathPlaces places_;
    OrderedEntries ordered_;
    std::unique_ptr<Content> content_;
    std::optional<LastPlace> lastPlace_;
    bool numberingDistrusted_ = false; // a card of the file numbers places otherwise
    ImportResult result_;
};

} // namespace kalepo::vcard
