#include "vcard_import.h"

#include "directory/codepage.h"
#include "directory/entry_fields.h"
#include "vcard_address_choice.h"
#include "vcard_controls.h"
#include "vcard_fitting.h"
#include "vcard_facts.h"
#include "vcard_mapping.h"
#include "vcard_text.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace kalepo::vcard {

namespace {

constexpr std::string_view kOtherNameLabel = "Nom";
constexpr std::string_view kNotesSeparator = "\r\n";
constexpr std::string_view kLabelSeparator = " : ";

std::size_t RowIndex(const FieldMapping& row) {
    return static_cast<std::size_t>(&row - kFieldMappings.data());
}

const FieldMapping& NotesRow() {
    for (const FieldMapping& row : kFieldMappings) {
        if (row.property == "NOTE")
            return row;
    }
    return kFieldMappings.back();
}

// The row whose text a second property carries as typed: the address, ADR and LABEL.
const FieldMapping& AddressRow() {
    for (const FieldMapping& row : kFieldMappings) {
        if (!row.asTyped.empty())
            return row;
    }
    return kFieldMappings.back();
}

// The parts of a structured value as plain text, lists inside a part joined by `listJoin`.
std::vector<std::string> Components(std::string_view value, Escapes escapes,
                                    std::string_view listJoin) {
    std::vector<std::string> parts;
    for (const std::string_view part : SplitUnescaped(value, ';')) {
        std::string joined;
        for (const std::string_view item : SplitUnescaped(part, ',')) {
            const std::string text = Unescape(item, escapes);
            if (text.empty())
                continue;
            if (!joined.empty())
                joined += listJoin;
            joined += text;
        }
        parts.push_back(std::move(joined));
    }
    return parts;
}

std::string JoinNonEmpty(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const std::string& part : parts) {
        if (TrimBlanks(part).empty())
            continue;
        if (!out.empty())
            out += separator;
        out += part;
    }
    return out;
}

// A name in the order people write it: prefixes, given, additional, family, suffixes.
std::string NameFromN(std::string_view value, Escapes escapes) {
    std::vector<std::string> parts = Components(value, escapes, " ");
    parts.resize(kNameComponents);
    return JoinNonEmpty({parts[3], parts[1], parts[2], parts[0], parts[4]}, " ");
}

// An address from its parts, one line each, the postal code before the town.
std::string AddressFromAdr(std::string_view value, Escapes escapes) {
    std::vector<std::string> parts;
    for (const std::string_view part : SplitUnescaped(value, ';'))
        parts.emplace_back(TrimBlanks(Unescape(part, escapes)));
    parts.resize(kAddressComponents);
    const std::string town = JoinNonEmpty({parts[5], parts[3]}, " ");
    return JoinNonEmpty({parts[0], parts[1], parts[2], town, parts[4], parts[6]}, "\r\n");
}

// Whether an ADR holds its street part alone and that part is `typed`: what Kalepo's own export
// and most programs write beside a LABEL. The ADR then says nothing the LABEL does not, and its
// parts need not be taken apart and joined again (AddressFromAdr would give `typed`).
bool StreetAloneAs(std::string_view adr, std::string_view typed, Escapes escapes) {
    if (adr.size() < 6 || !adr.starts_with(";;") || !adr.ends_with(";;;;"))
        return false;
    const std::string_view street = adr.substr(2, adr.size() - 6);
    // Any ";" in it, escaped or not, is left to the whole reading.
    if (street.find(';') != std::string_view::npos)
        return false;
    const std::string unescaped = Unescape(street, escapes);
    return TrimBlanks(unescaped) == typed;
}

// A number as 4.0 may give it, a "tel:" address: the number, then parameters after ";", of
// which an extension ("ext=102") is worth keeping.
struct TelNumber {
    std::string_view number;
    std::string_view extension;
};
TelNumber ReadTelNumber(std::string_view value) {
    if (value.size() < 4 || !SameWord(value.substr(0, 4), "tel:"))
        return {value, {}};
    value.remove_prefix(4);
    TelNumber tel{value.substr(0, value.find(';')), {}};
    ForEachUnescapedPart(value, ';', [&](std::string_view part) {
        if (part.size() > 4 && SameWord(part.substr(0, 4), "ext=") && tel.extension.empty())
            tel.extension = part.substr(4);
    });
    return tel;
}

// Types that say what a number is besides where it rings: the window has fields for a fax and a
// mobile only; any other kind of number (pager, video, text, one of a program's own) goes to the
// notes under its own name. Home, work, voice, pref and msg say nothing of the kind.
std::string_view OtherNumberType(std::span<const std::string> types) {
    std::string_view other;
    for (const std::string& type : types) {
        if (type == "fax" || type == "cell")
            return {};
        if (other.empty() && type != "home" && type != "work" && type != "voice" &&
            type != "pref" && type != "msg" && !type.empty())
            other = type;
    }
    return other;
}

// Whether an address as typed says anything: a LABEL of separators and blanks only does not.
bool HasText(std::string_view text) {
    return text.find_first_not_of(" \t\r\n,;") != std::string_view::npos;
}

// A positive whole number of at most 18 digits, or 0.
std::uint64_t OrderNumber(std::string_view text) {
    text = TrimBlanks(text);
    if (text.empty() || text.size() > 18)
        return 0;
    std::uint64_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
}

// Whether a place property's value (read as `number`) is not one of the export's order numbers,
// which start at 1. An empty value says nothing: programs that keep cards may empty a property.
bool SaysOtherNumber(std::string_view value, std::uint64_t number) {
    return number == 0 && !TrimBlanks(value).empty();
}

std::string CodePageLabel(std::string_view utf8Label) {
    return Utf8ToCp1252(utf8Label).value_or(std::string(utf8Label));
}

// A list of texts that keeps its strings' storage when it is cleared, so that card after card
// reuses it.
class TextList {
public:
    std::string& Add() {
        if (count_ == items_.size())
            items_.emplace_back();
        items_[count_].clear();
        return items_[count_++];
    }
    void DropLast() { --count_; }
    // Puts item `i` first, the others after it in their order.
    void MoveToFront(std::size_t i) {
        std::rotate(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(i),
                    items_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
    void Clear() { count_ = 0; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const std::string& operator[](std::size_t i) const { return items_[i]; }
    const std::string& front() const { return items_.front(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.begin() + static_cast<std::ptrdiff_t>(count_); }

private:
    std::vector<std::string> items_;
    std::size_t count_ = 0;
};

} // namespace

// What a card says, sorted by where it goes. Kept from one card to the next so that its texts
// keep their storage.
struct CardImporter::Content {
    std::string title;
    TextList otherNames;
    bool hasPlace = false;
    std::string place;
    TextList otherPlaces;
    std::array<TextList, kFieldCount> values;
    // For each field, the preference (PREF) of its preferred value so far and where it is.
    std::array<int, kFieldCount> bestPref{};
    std::array<std::size_t, kFieldCount> bestAt{};
    // Values that go to the notes under a label of their own (a pager number, an extension).
    TextList ownLabels;
    TextList ownValues;
    // What the card says of its person that no field holds (an organisation, a birthday), with
    // the row of each, and the properties that can go nowhere (a picture), each once.
    TextList facts;
    std::vector<const FactMapping*> factRows;
    std::vector<std::string> noField;
    TextList asTyped; // LABEL properties, paired with the ADRs of their kind
    std::vector<AddressKind> asTypedKinds;
    std::vector<const Property*> structured;
    // The ADRs without a LABEL parameter of their own: their place among `structured`, their
    // kinds and the LABEL each is paired with; then for each ADR its LABEL, and which LABELs
    // found an ADR.
    std::vector<std::size_t> unlabelled;
    std::vector<AddressKind> unlabelledKinds;
    std::vector<std::size_t> labelOf;
    std::vector<std::size_t> labelOfAdr;
    std::vector<bool> labelPaired;
    // The entry's place in an exported tree (0: not said) and its exact title, when given.
    std::uint64_t order = 0;
    std::uint64_t parent = 0;
    // Whether the card keeps a place in another numbering than the export's: a parent that is
    // not an order number (the CardDAV sync writes its UID) or an order that is not one (the
    // sync's rank among siblings starts at 0).
    bool otherNumbering = false;
    bool hasExactTitle = false;
    std::string exactTitle;
    std::string titleBytes; // the title in the code page
    std::string text;       // room for one field's text at a time
    std::string scratch;    // and for a memo whose line ends are mended
    EntryRecord record;     // the entry's fields, before the tree takes a copy

    void Clear() {
        title.clear();
        otherNames.Clear();
        hasPlace = false;
        place.clear();
        otherPlaces.Clear();
        for (auto& list : values)
            list.Clear();
        bestPref.fill(0);
        bestAt.fill(0);
        ownLabels.Clear();
        ownValues.Clear();
        facts.Clear();
        factRows.clear();
        noField.clear();
        asTyped.Clear();
        asTypedKinds.clear();
        structured.clear();
        order = 0;
        parent = 0;
        otherNumbering = false;
        hasExactTitle = false;
        exactTitle.clear();
    }
    void AddOwn(std::string_view label, std::string_view value) {
        ownLabels.Add() = label;
        ownValues.Add() = value;
    }
    void AddNoField(std::string_view name) {
        // One of four names: a look through the list costs nothing.
        if (std::find(noField.begin(), noField.end(), name) == noField.end())
            noField.emplace_back(name);
    }
};

namespace {

using CardContent = CardImporter::Content;

// Drops the text's leading and trailing blanks in place.
void Trim(std::string& text) {
    const std::string_view trimmed = TrimBlanks(text);
    const std::size_t lead = static_cast<std::size_t>(trimmed.data() - text.data());
    text.erase(lead + trimmed.size());
    text.erase(0, lead);
}

// The card's addresses, in the order of its ADRs, then its LABELs without an ADR. Each ADR is
// paired with its address as typed: its own LABEL parameter (4.0), else a LABEL of its kind.
// Of a pair, the fuller goes first, and the other after it when it says something more: a
// LABEL that only names the address ("BusinessOffice") loses neither the address nor the name.
void AddAddresses(CardContent& content, Escapes escapes) {
    const auto& structured = content.structured;
    content.unlabelled.clear();
    content.unlabelledKinds.clear();
    for (std::size_t i = 0; i < structured.size(); ++i) {
        if (structured[i]->label.empty()) {
            content.unlabelled.push_back(i);
            content.unlabelledKinds.push_back(KindOfAddress(structured[i]->types));
        }
    }
    PairLabels(content.unlabelledKinds, content.asTypedKinds, content.labelOf);
    auto& labelOfAdr = content.labelOfAdr;
    auto& labelPaired = content.labelPaired;
    labelOfAdr.assign(structured.size(), kNoLabel);
    labelPaired.assign(content.asTyped.size(), false);
    for (std::size_t k = 0; k < content.unlabelled.size(); ++k) {
        if (content.labelOf[k] != kNoLabel) {
            labelOfAdr[content.unlabelled[k]] = content.labelOf[k];
            labelPaired[content.labelOf[k]] = true;
        }
    }
    for (std::size_t i = 0; i < structured.size(); ++i) {
        const Property& property = *structured[i];
        TextList& values =
            content.values[RowIndex(*FieldForProperty(property.name, property.types))];
        const std::string_view typed = !property.label.empty() ? std::string_view(property.label)
                                       : labelOfAdr[i] != kNoLabel
                                           ? std::string_view(content.asTyped[labelOfAdr[i]])
                                           : std::string_view();
        if (HasText(typed) && StreetAloneAs(property.value, typed, escapes)) {
            values.Add() = typed;
            continue;
        }
        std::string fromParts = AddressFromAdr(property.value, escapes);
        if (!HasText(typed)) {
            // Nothing but blanks either way: the text as typed, blanks and all, as it was.
            std::string& text = values.Add();
            text = fromParts.empty() ? std::string(typed) : std::move(fromParts);
            if (text.empty())
                values.DropLast();
            continue;
        }
        const AddressChoice choice = ChooseAddress(fromParts, typed);
        values.Add() = choice.typedFirst ? typed : std::string_view(fromParts);
        if (choice.keepOther)
            values.Add() = choice.typedFirst ? std::string_view(fromParts) : typed;
    }
    TextList& typedOnly = content.values[RowIndex(AddressRow())];
    for (std::size_t j = 0; j < content.asTyped.size(); ++j) {
        if (!labelPaired[j] && HasText(content.asTyped[j]))
            typedOnly.Add() = content.asTyped[j];
    }
}

void Sort(const Card& card, CardContent& content) {
    content.Clear();
    bool named = false;
    // N and ORG name a card only when FN does not; ORG goes to the notes besides.
    const Property* nameParts = nullptr;
    const Property* organisation = nullptr;
    const Escapes escapes = card.escapes;
    for (const Property& property : card.properties) {
        const std::string_view name = property.name;
        if (SameBytes(name, kNamedProperty)) {
            std::string& text = named ? content.otherNames.Add() : content.title;
            Unescape(property.value, escapes, text);
            if (!TrimBlanks(text).empty())
                named = true;
            else if (named)
                content.otherNames.DropLast();
            else
                text.clear();
        } else if (SameBytes(name, kNameProperty)) {
            if (!nameParts)
                nameParts = &property;
        } else if (SameBytes(name, kPlaceProperty)) {
            ForEachUnescapedPart(property.value, ',', [&](std::string_view item) {
                if (!content.hasPlace) {
                    content.hasPlace = true;
                    Unescape(item, escapes, content.place);
                    return;
                }
                std::string& text = content.otherPlaces.Add();
                Unescape(item, escapes, text);
                Trim(text);
                if (text.empty())
                    content.otherPlaces.DropLast();
            });
        } else if (SameBytes(name, kOrderProperty)) {
            content.order = OrderNumber(property.value);
            content.otherNumbering |= SaysOtherNumber(property.value, content.order);
        } else if (SameBytes(name, kParentProperty)) {
            content.parent = OrderNumber(property.value);
            content.otherNumbering |= SaysOtherNumber(property.value, content.parent);
        } else if (SameBytes(name, kExactTitleProperty)) {
            const std::string text = Unescape(property.value, escapes);
            if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
                content.hasExactTitle = true;
                content.exactTitle = text.substr(1, text.size() - 2);
            }
        } else if (const FieldMapping* row = FieldForProperty(name, property.types)) {
            if (row->components > 1) {
                content.structured.push_back(&property);
                continue;
            }
            std::string& value = content.text;
            if (SameBytes(name, kWebProperty))
                UnescapeUri(property.value, escapes, value);
            else
                Unescape(property.value, escapes, value);
            std::string_view text = value;
            if (SameBytes(name, "TEL")) {
                const TelNumber tel = ReadTelNumber(text);
                text = tel.number;
                const std::string_view other = OtherNumberType(property.types);
                const std::string label =
                    other.empty() ? std::string() : "Tel " + std::string(other);
                if (!tel.extension.empty())
                    content.AddOwn((other.empty() ? std::string(row->label) : label) + " poste",
                                   tel.extension);
                if (!other.empty()) {
                    if (!text.empty())
                        content.AddOwn(label, text);
                    continue;
                }
            }
            if (text.empty())
                continue;
            const std::size_t at = RowIndex(*row);
            TextList& values = content.values[at];
            values.Add() = text;
            if (property.pref > 0 &&
                (content.bestPref[at] == 0 || property.pref < content.bestPref[at])) {
                content.bestPref[at] = property.pref;
                content.bestAt[at] = values.size() - 1;
            }
        } else if (SameBytes(name, AddressRow().asTyped)) {
            Unescape(property.value, escapes, content.asTyped.Add());
            content.asTypedKinds.push_back(KindOfAddress(property.types));
        } else if (const FactMapping* fact = FactForProperty(name)) {
            if (SameBytes(name, kOrganisationProperty) && !organisation)
                organisation = &property;
            std::string& text = content.facts.Add();
            text = FactText(*fact, property.value, escapes);
            if (text.empty())
                content.facts.DropLast();
            else
                content.factRows.push_back(fact);
        } else if (HasNoField(name)) {
            content.AddNoField(name);
        }
    }

    // The preferred value of each kind is its field's; the others follow in their order.
    for (std::size_t at = 0; at < kFieldCount; ++at) {
        if (content.bestAt[at] > 0)
            content.values[at].MoveToFront(content.bestAt[at]);
    }

    AddAddresses(content, escapes);

    if (!named && nameParts)
        content.title = NameFromN(nameParts->value, escapes);
    if (!named && TrimBlanks(content.title).empty() && organisation)
        content.title = JoinNonEmpty(Components(organisation->value, escapes, ", "), ", ");
}

bool IsBlankByte(char c) {
    return c == ' ' || c == '\t';
}

// A title as the tree and the window hold it, into `bytes`: in the code page, on one line,
// without leading blanks (said only when `noteLeadingBlanks`), at most 255 characters.
void TitleText(std::string_view utf8, std::string_view label, bool noteLeadingBlanks,
               std::vector<Change>& changes, std::string& bytes) {
    Converted(utf8, label, changes, bytes);
    WithoutControls(bytes, TextShape::OneLine, label, changes);
    if (!bytes.empty() && IsBlankByte(bytes.front())) {
        if (noteLeadingBlanks)
            changes.push_back(Noted(Change::LeadingBlanks, label));
        bytes = CleanTitle(bytes);
    }
    CutTo(bytes, kTitleCapacity, label, changes);
}

// A memo's text with every line end CR LF; most texts already are, and are taken as they stand.
std::string_view MemoText(std::string_view text, std::string& scratch) {
    bool lone = false;
    for (std::size_t i = 0; i < text.size() && !lone; ++i) {
        if (text[i] == '\r')
            lone = i + 1 == text.size() || text[i + 1] != '\n';
        else if (text[i] == '\n')
            lone = i == 0 || text[i - 1] != '\r';
    }
    if (!lone)
        return text;
    scratch = NormalizeLineEnds(text);
    return scratch;
}

// Adds a change of a path, counted together with the path's other changes of its kind: a path
// is one place, however many titles it names.
void AddPathChange(std::vector<Change>& changes, const Change& change) {
    for (Change& there : changes) {
        if (there.kind == change.kind) {
            there.count = change.kind == Change::Cut ? std::max(there.count, change.count)
                                                     : there.count + change.count;
            return;
        }
    }
    changes.push_back(change);
}

// The titles of the entries a card goes under, with what making them titles took.
std::vector<std::string> PlacePath(bool hasPlace, std::string_view place,
                                   std::string_view fallbackTitle, std::vector<Change>& changes) {
    std::vector<std::string> path;
    if (!hasPlace) {
        path.push_back(CleanTitle(fallbackTitle));
        return path;
    }
    if (place.empty())
        return path; // a top-level entry
    std::string_view rest = place;
    const std::size_t levels =
        static_cast<std::size_t>(std::count(rest.begin(), rest.end(), kPathSeparator)) + 1;
    std::vector<Change> titleChanges;
    for (bool more = true; more && path.size() < kDepthBound;) {
        const std::size_t separator = rest.find(kPathSeparator);
        more = separator != std::string_view::npos;
        std::string utf8(rest.substr(0, separator));
        if (more)
            rest.remove_prefix(separator + 1);
        for (std::size_t at = utf8.find(kSlashInTitle); at != std::string::npos;
             at = utf8.find(kSlashInTitle, at + 1))
            utf8.replace(at, kSlashInTitle.size(), 1, kPathSeparator);
        std::string& title = path.emplace_back();
        titleChanges.clear();
        TitleText(utf8, kPlaceLabel, false, titleChanges, title);
        for (const Change& change : titleChanges)
            AddPathChange(changes, change);
    }
    if (levels > kDepthBound)
        changes.push_back(Noted(Change::DepthCut, kPlaceLabel, levels, kDepthBound));
    return path;
}

// Fills the record from the card's values: the first of each kind into its field, the others
// into the notes after the card's own notes, each on a line of its own behind its label.
void FillRecord(const CardContent& content, EntryRecord& record, CardReport& report,
                std::string& text, std::string& scratch) {
    const FieldMapping& notesRow = NotesRow();
    std::vector<std::string> extras;
    // The labels of the extras, each once, in the order met; a set, since a card may name any
    // number of labels of its own.
    std::string extraLabels;
    std::unordered_set<std::string> labelsSeen;
    auto addExtra = [&](std::string_view label, std::string_view value,
                        std::string_view changesLabel = {}) {
        extras.push_back(
            CodePageLabel(label) + std::string(kLabelSeparator) +
            Converted(value, changesLabel.empty() ? label : changesLabel, report.changes));
        if (labelsSeen.emplace(label).second) {
            if (!extraLabels.empty())
                extraLabels += ", ";
            extraLabels += label;
        }
    };
    for (const std::string& name : content.otherNames)
        addExtra(kOtherNameLabel, name);
    for (const FieldMapping& row : kFieldMappings) {
        const auto& values = content.values[RowIndex(row)];
        for (std::size_t i = 1; i < values.size(); ++i)
            addExtra(row.label, row.multiLine ? MemoText(values[i], scratch) : values[i]);
    }
    // Labels of the card's own are not the window's: what their text undergoes is the notes'.
    for (std::size_t i = 0; i < content.ownLabels.size(); ++i)
        addExtra(content.ownLabels[i], content.ownValues[i], notesRow.label);
    // Then what describes the person, after what reaches them: should the notes run out of room,
    // a job title is cut before an address. In the table's order, so that every entry's notes
    // read alike; an organisation that is the title already (a company's card) is not said
    // twice. As for labels of the card's own, what their text undergoes is the notes'.
    const std::string_view title =
        TrimBlanks(content.hasExactTitle ? content.exactTitle : content.title);
    for (const FactMapping& fact : kFactMappings) {
        for (std::size_t i = 0; i < content.facts.size(); ++i) {
            if (content.factRows[i] != &fact ||
                (fact.property == kOrganisationProperty && content.facts[i] == title))
                continue;
            addExtra(fact.label, content.facts[i], notesRow.label);
        }
    }
    for (const std::string& place : content.otherPlaces)
        addExtra(kPlaceLabel, place);

    for (const FieldMapping& row : kFieldMappings) {
        const auto& values = content.values[RowIndex(row)];
        text.clear();
        if (!values.empty()) {
            Converted(row.multiLine ? MemoText(values.front(), scratch) : values.front(), row.label,
                      report.changes, text);
        }
        if (&row == &notesRow && !extras.empty()) {
            report.changes.push_back(
                Noted(Change::ExtrasInNotes, row.label, extras.size(), 0, extraLabels));
            for (const std::string& extra : extras) {
                if (!text.empty())
                    text += kNotesSeparator;
                text += extra;
            }
        }
        WithoutControls(text, row.multiLine ? TextShape::Memo : TextShape::OneLine, row.label,
                        report.changes);
        if (text.size() > row.capacity)
            report.changes.push_back(Noted(Change::Cut, row.label, text.size(), row.capacity));
        row.set(record, text);
    }
}

} // namespace

CardImporter::CardImporter(DirectoryTree& tree, std::string_view fallbackTitle)
    : tree_(tree), fallbackTitle_(fallbackTitle), places_(tree),
      content_(std::make_unique<Content>()) {}

CardImporter::~CardImporter() = default;

DirectoryNode* CardImporter::PlaceOf(bool hasPlace, const std::string& place,
                                     std::string_view title, std::vector<Change>& changes) {
    // A card without CATEGORIES whose title a path of this file made at the top level: a
    // top-level entry whose empty CATEGORIES a program dropped, back in its place.
    if (!hasPlace && places_.Awaits(nullptr, title))
        return nullptr;
    return ParentOf(hasPlace, place, changes);
}

void CardImporter::PlaceHeldByCategories() {
    std::vector<CardReport> late;
    ordered_.TakeAll([&](const OrderedEntries::Entry& entry, const EntryRecord& record) {
        std::vector<Change> changes;
        places_.Add(PlaceOf(entry.hasPlace, entry.place, entry.title, changes), entry.title,
                    record);
        if (!changes.empty())
            late.push_back({entry.card, entry.line, entry.title, std::move(changes)});
    });
    JoinLate(late);
}

void CardImporter::JoinLate(std::vector<CardReport>& late) {
    if (late.empty())
        return;
    std::unordered_map<std::size_t, std::size_t> reportOf;
    for (std::size_t i = 0; i < result_.changed.size(); ++i)
        reportOf.emplace(result_.changed[i].card, i);
    for (CardReport& more : late) {
        const auto there = reportOf.find(more.card);
        if (there != reportOf.end()) {
            auto& changes = result_.changed[there->second].changes;
            changes.insert(changes.end(), more.changes.begin(), more.changes.end());
        } else {
            reportOf.emplace(more.card, result_.changed.size());
            result_.changed.push_back(std::move(more));
        }
    }
    std::stable_sort(result_.changed.begin(), result_.changed.end(),
                     [](const CardReport& a, const CardReport& b) { return a.card < b.card; });
}

DirectoryNode* CardImporter::ParentOf(bool hasPlace, const std::string& place,
                                      std::vector<Change>& changes) {
    // Cards of one parent follow each other in a file written in tree order: the parent found
    // for the last card serves the next one with the same place. Adding the last card cannot
    // have changed what that place names, since the card went under the very entry it names.
    // Filling a placeholder does not change what a place names either.
    if (!lastPlace_ || hasPlace != lastPlace_->hasPlace || place != lastPlace_->place) {
        std::vector<Change> pathChanges;
        // The entry named after the file holds cards; it stands for no card of its own.
        DirectoryNode* parent =
            places_.Find(PlacePath(hasPlace, place, fallbackTitle_, pathChanges), hasPlace);
        lastPlace_ = LastPlace{hasPlace, place, parent, std::move(pathChanges)};
    }
    changes.insert(changes.end(), lastPlace_->changes.begin(), lastPlace_->changes.end());
    return lastPlace_->parent;
}

namespace {

// Properties this import reads: binary data in place of one of them is a loss worth telling.
bool IsReadProperty(std::string_view name) {
    if (name == kNamedProperty || name == kNameProperty || name == kPlaceProperty ||
        FieldForProperty(name, {}) || FactForProperty(name))
        return true;
    for (const FieldMapping& row : kFieldMappings) {
        if (!row.asTyped.empty() && name == row.asTyped)
            return true;
    }
    return false;
}

// What reading the card's file met: character sets not known, binary data in place of text,
// and what could go into no field (`noField`, to which the binary data of a picture is added).
void NoteReading(const Card& card, std::vector<std::string>& noField, CardReport& report) {
    for (const UnknownCharset& charset : card.unknownCharsets) {
        Change change = Noted(Change::UnknownCharset, {}, 0, 0, charset.name);
        change.readAsUtf8 = charset.readAsUtf8;
        report.changes.push_back(std::move(change));
    }
    for (const std::string& name : card.binaryText) {
        if (IsReadProperty(name))
            report.changes.push_back(Noted(Change::BinaryText, {}, 0, 0, name));
    }
    for (const std::string& name : card.binaryData) {
        if (std::find(noField.begin(), noField.end(), name) == noField.end())
            noField.push_back(name);
    }
    for (const std::string& name : noField)
        report.changes.push_back(Noted(Change::NoField, {}, 0, 0, name));
    for (const std::size_t line : card.nestedCards)
        report.changes.push_back(Noted(Change::NestedCard, {}, line));
    for (const std::size_t line : card.malformedLines)
        report.changes.push_back(Noted(Change::MalformedLine, {}, line));
}

} // namespace

void CardImporter::Add(const Card& card) {
    Content& content = *content_;
    Sort(card, content);
    CardReport report;
    report.card = result_.added + 1;
    report.line = card.line;
    std::string& title = content.titleBytes;
    TitleText(content.hasExactTitle ? content.exactTitle : content.title, kTitleLabel, true,
              report.changes, title);
    // The same property names in another numbering (cards the CardDAV sync wrote) make the
    // export's numbers of this file untrustworthy: a rank looks like an order number, and a
    // top-level card of the sync says no more than that. From then on every card goes by its
    // CATEGORIES, the cards held so far first, so that none is lost or made twice.
    if (content.otherNumbering && !numberingDistrusted_) {
        numberingDistrusted_ = true;
        PlaceHeldByCategories();
    }
    // A card that keeps its place in an exported tree waits for the others; its CATEGORIES is
    // then only kept for the case its parent's card is not in the file.
    const bool ordered =
        !numberingDistrusted_ && content.order > 0 && content.parent != content.order;
    DirectoryNode* parent =
        ordered ? nullptr : PlaceOf(content.hasPlace, content.place, title, report.changes);
    // One record for every card, cleared each time: a record's bytes beyond its texts must be
    // zero, as a new one's are, for the pair to be written as it always is.
    EntryRecord& record = content.record;
    record = EntryRecord{};
    FillRecord(content, record, report, content.text, content.scratch);
    NoteReading(card, content.noField, report);
    if (ordered) {
        OrderedEntries::Entry entry{content.order, content.parent, title,
                                    nullptr,       report.card,    report.line,
                                    content.hasPlace, content.place};
        ordered_.Keep(entry, record);
    } else {
        places_.Add(parent, title, record);
    }
    ++result_.added;
    if (!report.changes.empty()) {
        report.title = title;
        result_.changed.push_back(std::move(report));
    }
}

void CardImporter::Finish() {
    if (ordered_.empty())
        return;
    // Changes found only now join their card's report, which the report keeps in file order.
    std::vector<CardReport> late;
    ordered_.AttachAll(
        tree_, kDepthBound,
        [&](const OrderedEntries::Entry& entry) {
            std::vector<Change> changes;
            DirectoryNode* parent = ParentOf(entry.hasPlace, entry.place, changes);
            if (!changes.empty())
                late.push_back({entry.card, entry.line, entry.title, std::move(changes)});
            return parent;
        },
        [&](const OrderedEntries::Entry& entry, std::size_t ancestors) {
            late.push_back({entry.card,
                            entry.line,
                            entry.title,
                            {Noted(Change::DepthCut, kPlaceLabel, ancestors, kDepthBound)}});
        });
    JoinLate(late);
}

ImportResult ImportText(std::string_view fileBytes, std::string_view fallbackTitle,
                        DirectoryTree& tree, const Progress& progress) {
    CardImporter importer(tree, fallbackTitle);
    std::vector<FileNote> notes;
    // The file's lines measure how far the reading has come: each card tells its first line.
    const std::size_t lines =
        progress
            ? static_cast<std::size_t>(std::count(fileBytes.begin(), fileBytes.end(), '\n')) + 1
            : 0;
    ForEachCard(
        fileBytes,
        [&](const Card& card) {
            importer.Add(card);
            if (progress && !progress(std::min(card.line, lines), lines))
                throw Cancelled{};
        },
        [&](const FileNote& note) { notes.push_back(note); });
    importer.Finish();
    ImportResult result = std::move(importer.result());
    result.notes = std::move(notes);
    return result;
}

ImportResult ImportCards(const std::vector<Card>& cards, std::string_view fallbackTitle,
                         DirectoryTree& tree) {
    CardImporter importer(tree, fallbackTitle);
    for (const Card& card : cards)
        importer.Add(card);
    importer.Finish();
    return std::move(importer.result());
}

} // namespace kalepo::vcard
