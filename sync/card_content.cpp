/*
 * Reads one vCard text into an entry's content (title, mapped fields) and place (UID, parent UID,
 * order, path of titles), converting each text to the code page and logging each alteration in the
 * reading's changes. It writes a card either fresh as version 3.0 or by patching the previous
 * server text line by line. ReadProperties fills a Sources with the index of each property it
 * used, and PatchedCard re-reads the old card with it. It edits only what differs from that
 * reading: LinesOfProperties ties property indices to content lines, and Patch gathers
 * replacements, removals and additions before rebuilding the text. Unreadable text surfaces as
 * SyncError.
 */
#include "sync/card_content.h"

#include "directory/codepage.h"
#include "directory/entry_fields.h"
#include "sync/card_lines.h"
#include "vcard/vcard_address_choice.h"
#include "vcard/vcard_controls.h"
#include "vcard/vcard_export.h"
#include "vcard/vcard_fitting.h"
#include "vcard/vcard_mapping.h"
#include "vcard/vcard_reader.h"
#include "vcard/vcard_text.h"

#include <algorithm>
#include <array>
#include <optional>

namespace kalepo::sync {

namespace {

using vcard::Change;
using vcard::Escapes;
using vcard::FieldMapping;
using vcard::kFieldMappings;

constexpr std::string_view kTelProperty = "TEL";
constexpr std::string_view kAddressProperty = "ADR";
constexpr std::string_view kLabelProperty = "LABEL";
constexpr std::string_view kVersionProperty = "VERSION";
// Patch::Text and LinesOfProperties find the card's end by this name.
constexpr std::string_view kEndLine = "END";
// An empty title is written as the export writes it: a stand-in in FN, the exact title between
// double quotes in X-KALEPO-TITLE.
constexpr std::string_view kEmptyExactTitle = "\"\"";

// Where each mapped value of a card came from: the index of its property in the card.
struct Sources {
    // Indexed like kFieldMappings through RowIndex; empty where no property gave the field its
    // value.
    std::array<std::optional<std::size_t>, kFieldCount> field;
    std::optional<std::size_t> addressLabel; // the LABEL property read with (or for) the ADR
    // Each holds the first property of its name, except fn, which ReadProperties moves to the
    // first FN that has text.
    std::optional<std::size_t> fn, n, exactTitle, uid, categories, parent, order;
};

std::size_t RowIndex(const FieldMapping& row) {
    // A pointer difference from the table's start, so `row` must be an element of kFieldMappings
    // itself, never a copy.
    return static_cast<std::size_t>(&row - kFieldMappings.data());
}

// A text of the card as the code page holds it, with controls cleaned for its shape.
std::string CodePageText(std::string_view utf8, vcard::TextShape shape, std::string_view label,
                         std::vector<Change>& changes) {
    // Conversion comes first, so line-end normalising and control removal work on the code-page
    // bytes; each alteration is logged in `changes` under `label`.
    std::string bytes = vcard::Converted(utf8, label, changes);
    if (shape == vcard::TextShape::Memo)
        bytes = NormalizeLineEnds(bytes);
    vcard::WithoutControls(bytes, shape, label, changes);
    return bytes;
}

std::string TitleText(std::string_view utf8, std::string_view label, std::vector<Change>& changes) {
    return CleanTitle(CodePageText(utf8, vcard::TextShape::OneLine, label, changes));
}

std::string FieldText(std::string_view utf8, const FieldMapping& row,
                      std::vector<Change>& changes) {
    // Multi-line rows are read as memos and the others as one line; CutTo then shortens the bytes
    // to the row's capacity, logging a change under the row's label.
    std::string bytes =
        CodePageText(utf8, row.multiLine ? vcard::TextShape::Memo : vcard::TextShape::OneLine,
                     row.label, changes);
    vcard::CutTo(bytes, row.capacity, row.label, changes);
    return bytes;
}

// Parts that are empty or all blanks are dropped so no separator doubles up, but kept parts are
// not trimmed: {"a", " ", "b"} joined by ", " gives "a, b".
std::string JoinNonBlank(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const std::string& part : parts) {
        if (vcard::TrimBlanks(part).empty())
            continue;
        if (!out.empty())
            out += separator;
        out += part;
    }
    return out;
}

// The parts of a structured value, each as plain text, the items of a part joined by `join`.
std::vector<std::string> Parts(std::string_view value, Escapes escapes, std::string_view join) {
    // Each ';' component is split on ',' into items, each unescaped, and blank items vanish in the
    // join.
    std::vector<std::string> parts;
    for (const std::string_view part : vcard::SplitUnescaped(value, ';')) {
        std::vector<std::string> items;
        for (const std::string_view item : vcard::SplitUnescaped(part, ','))
            items.push_back(vcard::Unescape(item, escapes));
        parts.push_back(JoinNonBlank(items, join));
    }
    return parts;
}

// As the import reads them: a name in the order people write it; an address one part a line,
// the postal code before the town.
std::string NameFromN(std::string_view value, Escapes escapes) {
    // N's components are family, given, additional, prefixes, suffixes; resize pads missing ones
    // with empty strings and drops extras, so "Doe;John" gives "John Doe".
    std::vector<std::string> parts = Parts(value, escapes, " ");
    parts.resize(vcard::kNameComponents);
    return JoinNonBlank({parts[3], parts[1], parts[2], parts[0], parts[4]}, " ");
}

// Unlike Parts, a component is not split on ',', so its commas stay; each is trimmed. ";;1 rue
// X;Lyon;;69001;France" gives "1 rue X", "69001 Lyon" and "France" on three lines.
std::string AddressFromAdr(std::string_view value, Escapes escapes) {
    std::vector<std::string> parts;
    for (const std::string_view part : vcard::SplitUnescaped(value, ';'))
        parts.emplace_back(vcard::TrimBlanks(vcard::Unescape(part, escapes)));
    parts.resize(vcard::kAddressComponents);
    return JoinNonBlank(
        {parts[0], parts[1], parts[2], JoinNonBlank({parts[5], parts[3]}, " "), parts[4], parts[6]},
        "\r\n");
}

// Text made only of blanks, line ends, commas and semicolons counts as saying nothing, so an FN of
// ";" does not name the card.
bool HasText(std::string_view text) {
    return text.find_first_not_of(" \t\r\n,;") != std::string_view::npos;
}

// A number as 4.0 may give it ("tel:+33...;ext=2"): the number alone.
std::string_view TelNumber(std::string_view value) {
    // Values too short for the prefix, or not starting with "tel:" as SameWord compares it, are
    // returned whole; otherwise everything from the first ';' is dropped, so "tel:+331;ext=2"
    // gives "+331".
    if (value.size() < 4 || !vcard::SameWord(value.substr(0, 4), "tel:"))
        return value;
    value.remove_prefix(4);
    return value.substr(0, value.find(';'));
}

// A number of a kind the entry has no field for (a pager, a video phone): it stays on the card.
bool OtherKindOfNumber(const std::vector<std::string>& types) {
    bool other = false;
    for (const std::string& type : types) {
        if (type == "fax" || type == "cell")
            return false;
        if (type != "home" && type != "work" && type != "voice" && type != "pref" &&
            type != "msg" && !type.empty())
            other = true;
    }
    return other;
}

// Only 1 to 18 decimal digits after trimming are accepted, which keeps stoull within range; a
// sign, a space inside or an empty value gives kNoOrder.
std::size_t OrderNumber(std::string_view text) {
    text = vcard::TrimBlanks(text);
    if (text.empty() || text.size() > 18 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return kNoOrder;
    return static_cast<std::size_t>(std::stoull(std::string(text)));
}

// The titles of a CATEGORIES path, as the import reads them (at most as deep as it goes).
std::vector<std::string> PathTitles(std::string_view path, std::vector<Change>& changes) {
    // An empty path gives no titles, not one empty title; titles past kDepthBound are dropped.
    std::vector<std::string> titles;
    if (path.empty())
        return titles;
    for (bool more = true; more && titles.size() < vcard::kDepthBound;) {
        const std::size_t separator = path.find(vcard::kPathSeparator);
        more = separator != std::string_view::npos;
        std::string utf8(path.substr(0, separator));
        if (more)
            path.remove_prefix(separator + 1);
        // Searching again from at + 1 skips the single separator just put in, so it is never
        // matched a second time.
        for (std::size_t at = utf8.find(vcard::kSlashInTitle); at != std::string::npos;
             at = utf8.find(vcard::kSlashInTitle, at + 1))
            utf8.replace(at, vcard::kSlashInTitle.size(), 1, vcard::kPathSeparator);
        titles.push_back(TitleText(utf8, vcard::kPlaceLabel, changes));
    }
    return titles;
}

// Among candidates of one kind, the preferred one (lowest PREF), else the first.
struct Best {
    std::optional<std::size_t> at;
    int pref = 0;
    // A PREF of 0 means none given: a candidate with PREF beats one without, a lower PREF beats a
    // higher, and among equals the earliest stays. Offers (0, 0), (1, 2), (2, 1) end at index 2.
    void Offer(std::size_t index, int propertyPref) {
        if (!at || (propertyPref > 0 && (pref == 0 || propertyPref < pref))) {
            at = index;
            pref = propertyPref;
        }
    }
};

// One pass notes the first property of each known name and offers each mapped field's candidates
// to a Best; then the title and every field are derived from those. `sources` is filled so
// PatchedCard can edit exactly the lines this reading came from.
CardReading ReadProperties(const vcard::Card& card, Sources& sources) {
    CardReading reading;
    const Escapes escapes = card.escapes;
    const auto& properties = card.properties;
    std::array<Best, kFieldCount> best;
    std::vector<std::size_t> addresses; // ADR properties
    std::vector<std::size_t> labels;    // LABEL properties
    std::optional<std::size_t> organisation;
    std::optional<std::size_t> namedBy;
    std::string text;
    for (std::size_t i = 0; i < properties.size(); ++i) {
        const vcard::Property& property = properties[i];
        const std::string_view name = property.name;
        if (name == vcard::kNamedProperty) {
            // The first FN that says something names the card; an empty one is still the line
            // a new title goes to.
            if (!namedBy && HasText(vcard::Unescape(property.value, escapes)))
                namedBy = i;
            if (!sources.fn)
                sources.fn = i;
        } else if (name == vcard::kNameProperty) {
            if (!sources.n)
                sources.n = i;
        } else if (name == vcard::kOrganisationProperty) {
            if (!organisation)
                organisation = i;
        } else if (name == vcard::kExactTitleProperty) {
            if (!sources.exactTitle)
                sources.exactTitle = i;
        } else if (name == vcard::kUidProperty) {
            if (!sources.uid)
                sources.uid = i;
        } else if (name == vcard::kPlaceProperty) {
            if (!sources.categories)
                sources.categories = i;
        } else if (name == vcard::kParentProperty) {
            if (!sources.parent)
                sources.parent = i;
        } else if (name == vcard::kOrderProperty) {
            if (!sources.order)
                sources.order = i;
        } else if (name == kLabelProperty) {
            // All LABEL properties are kept, to be paired with the ADR kinds once the pass is
            // over.
            labels.push_back(i);
        } else if (const FieldMapping* row = vcard::FieldForProperty(name, property.types)) {
            // Address rows are offered by PREF alone, even with an empty value; their text is
            // judged later against any LABEL.
            if (row->components > 1) {
                addresses.push_back(i);
                best[RowIndex(*row)].Offer(i, property.pref);
                continue;
            }
            if (name == vcard::kWebProperty)
                vcard::UnescapeUri(property.value, escapes, text);
            else
                vcard::Unescape(property.value, escapes, text);
            // A TEL of another kind, or one whose number is empty once any "tel:" prefix is cut,
            // is never offered, so it stays untouched on the card.
            if (name == kTelProperty &&
                (OtherKindOfNumber(property.types) || TelNumber(text).empty()))
                continue;
            if (!text.empty())
                best[RowIndex(*row)].Offer(i, property.pref);
        }
    }

    // The title: the exact one when given, else FN, else N, else the organisation.
    std::string title;
    bool exact = false;
    if (sources.exactTitle) {
        const std::string value = vcard::Unescape(properties[*sources.exactTitle].value, escapes);
        // Only a value wrapped in double quotes counts as exact, and it may be empty: "\"\"" gives
        // an empty exact title that FN and N then cannot replace.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            title = value.substr(1, value.size() - 2);
            exact = true;
        }
    }
    // From here sources.fn points at the FN that gave text, so a new title replaces that line
    // rather than an earlier empty FN.
    if (namedBy)
        sources.fn = namedBy;
    if (!exact && namedBy)
        title = vcard::Unescape(properties[*namedBy].value, escapes);
    else if (!exact && sources.n)
        title = NameFromN(properties[*sources.n].value, escapes);
    // The organisation is also used when FN or N gave only blanks; its components and their items
    // are joined with ", ".
    if (!exact && !HasText(title) && organisation)
        title = JoinNonBlank(Parts(properties[*organisation].value, escapes, ", "), ", ");
    reading.content.title = TitleText(title, vcard::kTitleLabel, reading.changes);

    for (const FieldMapping& row : kFieldMappings) {
        const std::size_t at = RowIndex(row);
        std::string value;
        if (row.components > 1) {
            // The address: from its parts or as typed (4.0's LABEL parameter, 3.0's LABEL of
            // its kind), whichever says more, as the import chooses.
            std::vector<vcard::AddressKind> adrKinds;
            // Only ADRs without a LABEL parameter are paired with LABEL properties; unlabelled[k]
            // and adrKinds[k] share index k, and labelOf[k] is the LABEL paired with it or
            // kNoLabel.
            std::vector<std::size_t> unlabelled;
            for (const std::size_t a : addresses) {
                if (properties[a].label.empty()) {
                    unlabelled.push_back(a);
                    adrKinds.push_back(vcard::KindOfAddress(properties[a].types));
                }
            }
            std::vector<vcard::AddressKind> labelKinds;
            for (const std::size_t l : labels)
                labelKinds.push_back(vcard::KindOfAddress(properties[l].types));
            std::vector<std::size_t> labelOf;
            vcard::PairLabels(adrKinds, labelKinds, labelOf);
            std::string typed;
            if (best[at].at) {
                const vcard::Property& adr = properties[*best[at].at];
                typed = adr.label;
                for (std::size_t k = 0; k < unlabelled.size(); ++k) {
                    // A paired LABEL property overrides the ADR's own LABEL parameter and becomes
                    // the address-label source.
                    if (unlabelled[k] == *best[at].at && labelOf[k] != vcard::kNoLabel) {
                        sources.addressLabel = labels[labelOf[k]];
                        typed = vcard::Unescape(properties[labels[labelOf[k]]].value, escapes);
                    }
                }
                const std::string fromParts = AddressFromAdr(adr.value, escapes);
                // With no typed text the parts are used unless they are empty; with both present
                // ChooseAddress decides.
                if (!HasText(typed))
                    value = fromParts.empty() ? typed : fromParts;
                else
                    value = vcard::ChooseAddress(fromParts, typed).typedFirst ? typed : fromParts;
                sources.field[at] = best[at].at;
            } else {
                // No ADR was offered: the first LABEL with text gives the address as typed, and
                // sources.field stays empty, so a patch edits that LABEL.
                for (const std::size_t l : labels) {
                    const std::string label = vcard::Unescape(properties[l].value, escapes);
                    if (HasText(label)) {
                        value = label;
                        sources.addressLabel = l;
                        break;
                    }
                }
            }
        } else if (best[at].at) {
            const vcard::Property& property = properties[*best[at].at];
            if (property.name == vcard::kWebProperty)
                vcard::UnescapeUri(property.value, escapes, value);
            else
                vcard::Unescape(property.value, escapes, value);
            // Only the number of a "tel:" value goes into the field.
            if (property.name == kTelProperty)
                value = std::string(TelNumber(value));
            sources.field[at] = best[at].at;
        }
        // Every row is written, empty when nothing mapped to it, and cut to its capacity.
        reading.content.fields[at] = FieldText(value, row, reading.changes);
    }

    if (sources.uid)
        reading.uid = vcard::TrimBlanks(vcard::Unescape(properties[*sources.uid].value, escapes));
    if (sources.parent)
        reading.place.parentUid =
            vcard::TrimBlanks(vcard::Unescape(properties[*sources.parent].value, escapes));
    if (sources.order)
        reading.place.order = OrderNumber(properties[*sources.order].value);
    // hasCategories is set even when the path is empty; only the first comma item is Kalepo's
    // path, and the others are left for PatchedCard to keep.
    if (sources.categories) {
        reading.place.hasCategories = true;
        const std::vector<std::string_view> items =
            vcard::SplitUnescaped(properties[*sources.categories].value, ',');
        const std::string path = vcard::Unescape(items.front(), escapes);
        reading.place.ancestors = PathTitles(path, reading.changes);
    }
    return reading;
}

// Only the first card of the text is used; no card at all and a format error both become
// SyncError, the latter with the line it reports.
vcard::Card OnlyCard(std::string_view text) {
    try {
        std::vector<vcard::Card> cards = vcard::ReadCards(text);
        if (cards.empty())
            throw SyncError("fiche illisible : " + std::string(vcard::kNoCard));
        return std::move(cards.front());
    } catch (const vcard::FormatError& error) {
        throw SyncError("fiche illisible (ligne " + std::to_string(error.line()) +
                        ") : " + error.what());
    }
}

std::string Escaped(std::string_view codePageText) {
    // Entry texts are code-page bytes; they go back to UTF-8 and are escaped as vCard text.
    return vcard::EscapeText(Cp1252ToUtf8(codePageText));
}

std::string TitleValue(std::string_view title) {
    // An empty title goes out as vcard::kStandInTitle; the empty exact title then travels in its
    // own property.
    return title.empty() ? std::string(vcard::kStandInTitle) : Escaped(title);
}

std::string NameValue(std::string_view title) {
    // The whole title goes in N's first component followed by empty others: with five components,
    // "Ann" gives "Ann;;;;".
    return TitleValue(title) + std::string(vcard::kNameComponents - 1, ';');
}

std::string FieldValue(const FieldMapping& row, std::string_view text) {
    // Places the text at its component among empty ones: component 2 of 7 gives ";;text;;;;".
    std::string value(row.component, ';');
    value += Escaped(text);
    value.append(row.components - row.component - 1, ';');
    return value;
}

std::string FieldParameters(const FieldMapping& row) {
    return row.types.empty() ? std::string() : ";TYPE=" + std::string(row.types);
}

// Titles go through PathComponent and are joined by kPathSeparator; an empty list gives an empty
// value.
std::string PathValue(const std::vector<std::string>& ancestors) {
    std::string path;
    for (const std::string& title : ancestors) {
        if (!path.empty())
            path += vcard::kPathSeparator;
        path += vcard::PathComponent(title);
    }
    return path;
}

// CATEGORIES is written even for an empty path, so a later read sees hasCategories and a patch
// with the same place leaves it alone.
std::string FreshCard(const std::string& uid, const EntryContent& content, const CardPlace& place) {
    std::vector<ContentLine> lines;
    lines.push_back(MakeLine("BEGIN", "", "VCARD"));
    lines.push_back(MakeLine(kVersionProperty, "", "3.0"));
    lines.push_back(MakeLine(vcard::kUidProperty, "", vcard::EscapeText(uid)));
    lines.push_back(MakeLine(vcard::kNamedProperty, "", TitleValue(content.title)));
    lines.push_back(MakeLine(vcard::kNameProperty, "", NameValue(content.title)));
    if (content.title.empty())
        lines.push_back(MakeLine(vcard::kExactTitleProperty, "", kEmptyExactTitle));
    for (const FieldMapping& row : kFieldMappings) {
        const std::string& text = content.fields[RowIndex(row)];
        if (text.empty())
            continue;
        lines.push_back(MakeLine(row.property, FieldParameters(row), FieldValue(row, text)));
        // A row with an as-typed property, which marks the address, also gets the whole text in
        // that property.
        if (!row.asTyped.empty())
            lines.push_back(MakeLine(row.asTyped, "", Escaped(text)));
    }
    lines.push_back(MakeLine(vcard::kPlaceProperty, "", PathValue(place.ancestors)));
    if (!place.parentUid.empty())
        lines.push_back(MakeLine(vcard::kParentProperty, "", vcard::EscapeText(place.parentUid)));
    if (place.order != kNoOrder)
        lines.push_back(MakeLine(vcard::kOrderProperty, "", std::to_string(place.order)));
    lines.push_back(MakeLine(kEndLine, "", "VCARD"));
    return JoinContentLines(lines);
}

// The edits of a patch: per line of the old card, its replacement or its removal, and the lines
// added before END:VCARD.
class Patch {
public:
    Patch(std::vector<ContentLine> lines, std::vector<std::optional<std::size_t>> lineOf)
        : lines_(std::move(lines)), lineOf_(std::move(lineOf)), removed_(lines_.size(), false) {}

    // False both when no property was read and when the property has no line of its own, so Set
    // then adds a line instead of editing.
    bool Has(const std::optional<std::size_t>& property) const {
        return property && lineOf_[*property];
    }
    const ContentLine& Line(std::size_t property) const { return lines_[*lineOf_[property]]; }
    // Replaces the property's value, or adds a line of our own when it has none.
    void Set(const std::optional<std::size_t>& property, std::string_view name,
             std::string_view parameters, std::string_view value) {
        if (Has(property))
            lines_[*lineOf_[*property]] = WithValue(Line(*property), value);
        else
            added_.push_back(MakeLine(name, parameters, value));
    }
    void Remove(const std::optional<std::size_t>& property) {
        // A property without a line is left as it is.
        if (Has(property))
            removed_[*lineOf_[*property]] = true;
    }
    // Additions go just before the last END line, even when that line is removed; with no END line
    // they go at the very end.
    std::string Text() const {
        std::vector<ContentLine> out;
        out.reserve(lines_.size() + added_.size());
        std::size_t end = lines_.size();
        for (std::size_t i = lines_.size(); i-- > 0;) {
            if (lines_[i].name == kEndLine) {
                end = i;
                break;
            }
        }
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (i == end)
                out.insert(out.end(), added_.begin(), added_.end());
            if (!removed_[i])
                out.push_back(lines_[i]);
        }
        if (end == lines_.size())
            out.insert(out.end(), added_.begin(), added_.end());
        return JoinContentLines(out);
    }

private:
    std::vector<ContentLine> lines_;
    std::vector<std::optional<std::size_t>> lineOf_; // each property's line
    std::vector<bool> removed_;
    std::vector<ContentLine> added_;
};

// Each property of the card with its line: the reader keeps the lines' order and only leaves
// some out (binary data, lines that are no property), so names pair them in turn.
std::vector<std::optional<std::size_t>> LinesOfProperties(const std::vector<ContentLine>& lines,
                                                          const vcard::Card& card) {
    // Walks lines and properties in step: a line named like the next property is its line, and
    // other lines are passed over. Lines BEGIN, VERSION, PHOTO, FN, END with properties VERSION,
    // FN give 0→1 and 1→3; unmatched properties stay without a line.
    std::vector<std::optional<std::size_t>> lineOf(card.properties.size());
    std::size_t p = 0;
    for (std::size_t i = 0; i < lines.size() && p < card.properties.size(); ++i) {
        if (lines[i].name == "BEGIN" || lines[i].name == kEndLine)
            continue;
        if (!lines[i].name.empty() && lines[i].name == card.properties[p].name)
            lineOf[p++] = i;
    }
    return lineOf;
}

std::string PatchedCard(const std::string& uid, const EntryContent& content, const CardPlace& place,
                        const std::string& previous) {
    // The previous text is read as ReadCard reads it, so what counts as changed is what differs
    // from that reading.
    const vcard::Card card = OnlyCard(previous);
    Sources sources;
    const CardReading old = ReadProperties(card, sources);
    std::vector<ContentLine> lines = SplitContentLines(previous);
    std::vector<std::optional<std::size_t>> lineOf = LinesOfProperties(lines, card);
    // When there are several VERSION properties, the last one decides.
    bool version3 = false;
    for (const vcard::Property& property : card.properties) {
        if (property.name == kVersionProperty)
            version3 = vcard::TrimBlanks(property.value) == "3.0";
    }
    Patch patch(std::move(lines), std::move(lineOf));

    // A UID is added only when the card has no line for one; an existing UID line is never
    // rewritten, even when `uid` differs.
    if (!patch.Has(sources.uid))
        patch.Set(sources.uid, vcard::kUidProperty, "", vcard::EscapeText(uid));

    if (content.title != old.content.title) {
        patch.Set(sources.fn, vcard::kNamedProperty, "", TitleValue(content.title));
        patch.Set(sources.n, vcard::kNameProperty, "", NameValue(content.title));
        if (content.title.empty())
            patch.Set(sources.exactTitle, vcard::kExactTitleProperty, "", kEmptyExactTitle);
        else
            patch.Remove(sources.exactTitle);
    }

    for (const FieldMapping& row : kFieldMappings) {
        const std::size_t at = RowIndex(row);
        const std::string& text = content.fields[at];
        // A field equal to what a read of the old card gives is left alone, so values converted or
        // cut on reading are not rewritten.
        if (text == old.content.fields[at])
            continue;
        const bool address = !row.asTyped.empty();
        if (text.empty()) {
            patch.Remove(sources.field[at]);
            if (address)
                patch.Remove(sources.addressLabel);
            continue;
        }
        if (address && !patch.Has(sources.field[at]) && patch.Has(sources.addressLabel)) {
            // An address given only as typed: it stays so.
            patch.Set(sources.addressLabel, row.asTyped, "", Escaped(text));
            continue;
        }
        // Checked over all properties, not only those read, so a 3.0 card gets a LABEL only when
        // no ADR or LABEL of any kind is on it.
        const bool onlyAddress =
            address && !patch.Has(sources.field[at]) &&
            std::none_of(card.properties.begin(), card.properties.end(),
                         [&](const vcard::Property& p) {
                             return p.name == row.property || p.name == row.asTyped;
                         });
        patch.Set(sources.field[at], row.property, FieldParameters(row), FieldValue(row, text));
        // The address as typed goes with it where it was given, and in a 3.0 card that had no
        // address at all (4.0 has no LABEL property; beside other addresses a LABEL could pair
        // with the wrong one).
        if (address && (patch.Has(sources.addressLabel) || (onlyAddress && version3)))
            patch.Set(sources.addressLabel, row.asTyped, "", Escaped(text));
    }

    // A card without CATEGORIES stands at the top level for other programs already.
    const bool samePlace = old.place.parentUid == place.parentUid &&
                           old.place.order == place.order &&
                           old.place.ancestors == place.ancestors &&
                           (old.place.hasCategories || place.ancestors.empty());
    if (!samePlace) {
        std::string categories = PathValue(place.ancestors);
        // items[0], the old path, is replaced; the items after it are appended raw, still escaped
        // as they stood.
        if (patch.Has(sources.categories)) {
            // The card's other categories (a phone's groups) stay after Kalepo's path.
            const std::string_view value = patch.Line(*sources.categories).text;
            const std::size_t colon = patch.Line(*sources.categories).colon;
            const std::vector<std::string_view> items =
                vcard::SplitUnescaped(value.substr(colon + 1), ',');
            for (std::size_t i = 1; i < items.size(); ++i) {
                categories += ',';
                categories += items[i];
            }
        }
        patch.Set(sources.categories, vcard::kPlaceProperty, "", categories);
        if (place.parentUid.empty())
            patch.Remove(sources.parent);
        else
            patch.Set(sources.parent, vcard::kParentProperty, "",
                      vcard::EscapeText(place.parentUid));
        if (place.order == kNoOrder)
            patch.Remove(sources.order);
        else
            patch.Set(sources.order, vcard::kOrderProperty, "", std::to_string(place.order));
    }
    return patch.Text();
}

} // namespace

CardReading ReadCard(std::string_view text) {
    // The sources are only needed by a patch and are dropped here.
    Sources sources;
    return ReadProperties(OnlyCard(text), sources);
}

std::string WriteCard(const std::string& uid, const EntryContent& content, const CardPlace& place,
                      const std::string* previousServerText) {
    // Without a previous server text a fresh card is written; otherwise that text is patched, so
    // properties Kalepo does not map stay. An unreadable previous text throws SyncError.
    if (!previousServerText)
        return FreshCard(uid, content, place);
    return PatchedCard(uid, content, place, *previousServerText);
}

} // namespace kalepo::sync
