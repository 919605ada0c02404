// An entry as a card and back, and a card Kalepo patches: only what it maps changes.

#include "sync/card_content.h"
#include "sync/entry_content.h"
#include "tests/sync/sync_test_support.h"
#include "tests/vcard/sample_trees.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace kalepo::sync {
namespace {

using testing::PhoneCard;
using testing::Unfolded;

// Positions in EntryContent::fields of the fields these tests read, e.g. a cell number lands at
// index 3.
constexpr std::size_t kTelPrive = 0, kTelPro = 1, kTelMobile = 3, kMail = 4, kWeb = 5, kAdresse = 6,
                      kNotes = 7;

// The place a node is expected to read back with: a parentUid made from the title when the node
// has a parent (empty for a root), the running order, categories on, and as ancestors the node's
// title path without its last element, the node itself.
CardPlace PlaceOf(const DirectoryNode& node, std::size_t order) {
    CardPlace place;
    place.parentUid = node.parent() ? "parent-of-" + node.title() : "";
    place.order = order;
    place.hasCategories = true;
    const std::vector<std::string> path = TitlePath(&node);
    place.ancestors.assign(path.begin(), path.end() - 1);
    return place;
}

// True when the reading reported a change of that kind for that field label, such as Cut for
// "Notes".
bool HasChange(const CardReading& reading, vcard::Change::Kind kind, std::string_view label) {
    return std::any_of(reading.changes.begin(), reading.changes.end(),
                       [&](const vcard::Change& c) { return c.kind == kind && c.label == label; });
}

// The lines of `after` that are not in `before`, and the other way round.
std::vector<std::string> Difference(const std::string& a, const std::string& b) {
    // Returns the unfolded lines of `a` found nowhere in `b`, in `a`'s order; calling it both
    // ways, as the patch test does, shows what was added and what was removed.
    std::vector<std::string> left = Unfolded(a);
    const std::vector<std::string> right = Unfolded(b);
    std::vector<std::string> out;
    for (const std::string& line : left) {
        if (std::find(right.begin(), right.end(), line) == right.end())
            out.push_back(line);
    }
    return out;
}

// Walks every node of the sample tree. A freshly written card must read back with the same
// content, place and UID and report no changes. From the second node on, this node's content is
// also written over the previous node's card and must read back the same while keeping that card's
// UID rather than "other".
TEST(CardContent, EveryEntryComesBackFromItsOwnCardAndFromAPatchedOne) {
    const DirectoryTree tree = vcard::AwkwardTree();
    std::size_t order = 0;
    EntryContent previous;
    std::string previousCard;
    ForEachWithLevel(tree, [&](const DirectoryNode& node, std::size_t) {
        const EntryContent content = ContentOf(node);
        const CardPlace place = PlaceOf(node, order++);
        // order was already incremented by PlaceOf, so UIDs start at uid-1 while place.order
        // starts at 0.
        const std::string card = WriteCard("uid-" + std::to_string(order), content, place, nullptr);
        const CardReading reading = ReadCard(card);
        EXPECT_EQ(reading.content, content) << node.title();
        EXPECT_EQ(reading.place, place) << node.title();
        EXPECT_EQ(reading.uid, "uid-" + std::to_string(order));
        EXPECT_TRUE(reading.changes.empty()) << node.title();
        // The previous entry's card patched into this one's.
        if (!previousCard.empty()) {
            const std::string patched = WriteCard("other", content, place, &previousCard);
            const CardReading again = ReadCard(patched);
            EXPECT_EQ(again.content, content) << node.title();
            EXPECT_EQ(again.place, place) << node.title();
            EXPECT_EQ(again.uid, ReadCard(previousCard).uid) << "the card keeps its UID";
        }
        previous = content;
        previousCard = card;
    });
}

// An address holding ; and , must be written with both escaped, and reading must give the same
// address whether the card's URL line is escaped or not.
TEST(CardContent, WebAddressesAreWrittenEscapedAndReadEitherWay) {
    EntryContent content;
    content.title = "Site";
    content.fields[kWeb] = "https://exemple.fr/a?b=c;d,e";
    const std::string card = WriteCard("u", content, {}, nullptr);
    EXPECT_NE(card.find("URL:https://exemple.fr/a?b=c\\;d\\,e\r\n"), std::string::npos) << card;
    for (const char* line :
         {"URL:https://exemple.fr/a?b=c\\;d\\,e", "URL:https://exemple.fr/a?b=c;d,e"}) {
        const CardReading reading = ReadCard(PhoneCard("u", "Site", {line}));
        EXPECT_EQ(reading.content.fields[kWeb], content.fields[kWeb]) << line;
    }
}

// From a phone's card: of two cell numbers the one with PREF=1 wins, a tel: URI loses its scheme,
// a work,voice number counts as work, the first of two emails is kept, and the address comes from
// LABEL with its \n turned into CR LF. The pager, second email, photo, ORG and BDAY do not reach
// the notes, and with no CATEGORIES line there is no Kalepo place.
TEST(CardContent, APhonesCardPutsTheFirstOfEachKindInItsFieldAndNothingInTheNotes) {
    const CardReading reading =
        ReadCard(PhoneCard("phone-1", "Jeanne Martin",
                           {"N:Martin;Jeanne;;;", "ORG:Acme", "BDAY:19900415",
                            "TEL;TYPE=cell:06 00 00 00 01", "TEL;TYPE=cell;PREF=1:06 00 00 00 02",
                            "TEL;VALUE=uri;TYPE=home:tel:+33102030405", "TEL;TYPE=pager:0800",
                            "TEL;TYPE=work,voice:01 99", "EMAIL:a@exemple.fr", "EMAIL:b@exemple.fr",
                            "ADR;TYPE=home;LABEL=\"3 rue Haute\\n75001 Paris\":;;3 rue "
                            "Haute;Paris;;75001;",
                            "NOTE:Voisine", "PHOTO;VALUE=uri:https://exemple.fr/p.jpg"}));
    EXPECT_EQ(reading.uid, "phone-1");
    EXPECT_EQ(reading.content.title, "Jeanne Martin");
    EXPECT_EQ(reading.content.fields[kTelMobile], "06 00 00 00 02") << "the preferred one";
    EXPECT_EQ(reading.content.fields[kTelPrive], "+33102030405");
    EXPECT_EQ(reading.content.fields[kTelPro], "01 99");
    EXPECT_EQ(reading.content.fields[kMail], "a@exemple.fr");
    EXPECT_EQ(reading.content.fields[kAdresse], "3 rue Haute\r\n75001 Paris");
    EXPECT_EQ(reading.content.fields[kNotes], "Voisine") << "nothing else goes to the notes";
    EXPECT_FALSE(reading.place.kalepoPlace());
    EXPECT_FALSE(reading.place.hasCategories);
}

// A 300-character note is cut to 255 and reported as Cut; bytes outside the code page become ? and
// are reported as Replaced; the category splits on / into two ancestors.
TEST(CardContent, TextsTooLongOrOutsideTheCodePageAreFittedAndTold) {
    const std::string longNote(300, 'n');
    const std::string longTitle(300, 't');
    const CardReading reading = ReadCard(
        PhoneCard("u", longTitle,
                  {"NOTE:" + longNote, "TEL:\xE2\x98\x8E 01 02", "CATEGORIES:\xE6\x97\xA5/B"}));
    EXPECT_EQ(reading.content.fields[kNotes], std::string(255, 'n'));
    EXPECT_TRUE(HasChange(reading, vcard::Change::Cut, "Notes"));
    EXPECT_EQ(reading.content.fields[kTelPrive], "? 01 02");
    EXPECT_TRUE(HasChange(reading, vcard::Change::Replaced, "Tel privé"));
    EXPECT_EQ(reading.place.ancestors, (std::vector<std::string>{"?", "B"}));
    // The tree holds a title of any length: a title is never cut.
    EXPECT_EQ(reading.content.title, longTitle);
}

TEST(CardContent, APatchChangesOnlyTheNumberThatChanged) {
    // A large inline photo and a grouped item1 number with its label check that untouched lines,
    // long folded ones included, come out the same; only the changed number's line differs,
    // keeping its group prefix and parameters.
    const std::string photo = "PHOTO:data:image/jpeg;base64," + std::string(400, 'A');
    const std::string card =
        PhoneCard("phone-2", "Paul",
                  {"N:Durand;Paul;;;", "ORG:Acme;Ventes", "BDAY:--0415", photo,
                   "X-CUSTOM;X-P=1:gardé", "item1.TEL;TYPE=home:01 11", "item1.X-ABLabel:maison",
                   "TEL;TYPE=cell:06 11", "TEL;TYPE=cell:06 22", "EMAIL;TYPE=work:p@exemple.fr"});
    CardReading reading = ReadCard(card);
    EntryContent changed = reading.content;
    changed.fields[kTelPrive] = "01 99";
    // The UID argument plays no part here, because a patched card keeps the UID it already has.
    const std::string patched = WriteCard("ignored", changed, reading.place, &card);
    EXPECT_EQ(Difference(patched, card), (std::vector<std::string>{"item1.TEL;TYPE=home:01 99"}));
    EXPECT_EQ(Difference(card, patched), (std::vector<std::string>{"item1.TEL;TYPE=home:01 11"}));
    EXPECT_EQ(ReadCard(patched).content, changed);
}

// Clearing a field must drop its lines rather than leave them empty, while a newly filled email is
// added.
TEST(CardContent, APatchRemovesWhatWasClearedAndAddsWhatIsNew) {
    EntryContent content;
    content.title = "Lise";
    content.fields[kAdresse] = "1 place Neuve\r\n13000 Marseille";
    content.fields[kTelPrive] = "04 00";
    const std::string card = WriteCard("u", content, {}, nullptr);
    EntryContent changed = content;
    changed.fields[kAdresse].clear();
    changed.fields[kTelPrive].clear();
    changed.fields[kMail] = "lise@exemple.fr";
    const std::string patched = WriteCard("u", changed, ReadCard(card).place, &card);
    for (const std::string& line : Unfolded(patched)) {
        // rfind(prefix, 0) == 0 tests whether the line starts with the prefix.
        EXPECT_NE(line.rfind("ADR", 0), 0u) << line;
        EXPECT_NE(line.rfind("LABEL", 0), 0u) << line;
        EXPECT_NE(line.rfind("TEL", 0), 0u) << line;
    }
    EXPECT_EQ(ReadCard(patched).content, changed);
}

// With two cell numbers, clearing the one shown drops only its line, so the patched card reads
// back with the second, 06 02.
TEST(CardContent, AClearedNumberShowsTheCardsNextOneOfThatKind) {
    const std::string card = PhoneCard("u", "Marc", {"TEL;TYPE=cell:06 01", "TEL;TYPE=cell:06 02"});
    EntryContent changed = ReadCard(card).content;
    changed.fields[kTelMobile].clear();
    const std::string patched = WriteCard("u", changed, ReadCard(card).place, &card);
    EXPECT_EQ(ReadCard(patched).content.fields[kTelMobile], "06 02");
}

TEST(CardContent, ARenameRewritesTheNameAndAnEmptyTitleKeepsItsExactForm) {
    EntryContent content;
    content.title = "Avant";
    const std::string card = WriteCard("u", content, {}, nullptr);
    // Each title is patched from the same original card, and the empty title is checked between
    // two ordinary ones; every result must hold exactly one FN line and read back with that title.
    for (const char* title : {"Après", "", "De nouveau"}) {
        EntryContent renamed = content;
        renamed.title = title;
        const std::string patched = WriteCard("u", renamed, ReadCard(card).place, &card);
        EXPECT_EQ(ReadCard(patched).content.title, title);
        const std::vector<std::string> lines = Unfolded(patched);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.rfind("FN:", 0) == 0; }),
                  1);
    }
}

TEST(CardContent, AMoveRewritesKalepoPlaceAndKeepsThePhonesOwnGroups) {
    const std::string card = PhoneCard("u", "Zoé", {"CATEGORIES:Famille,VIP,Sport", "TEL:01"});
    const CardReading reading = ReadCard(card);
    // Only the first category is read as the place; VIP and Sport are the phone's own groups.
    EXPECT_EQ(reading.place.ancestors, (std::vector<std::string>{"Famille"}));
    CardPlace place{"parent-uid", 3, true, {"Amis", "A/B"}};
    const std::string patched = WriteCard("u", reading.content, place, &card);
    const std::vector<std::string> lines = Unfolded(patched);
    // The new path replaces only the first category: the slash inside the title "A/B" is written
    // as other bytes so that it does not split the path, and VIP and Sport stay after it.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "CATEGORIES:Amis/A\xE2\x88\x95"
                        "B,VIP,Sport"),
              lines.end())
        << patched;
    EXPECT_EQ(ReadCard(patched).place, place);
}

TEST(CardContent, TextThatIsNoCardIsASyncError) {
    // Empty text, text with no BEGIN line, and a card with no END line must all throw SyncError.
    for (const char* text : {"", "hello", "BEGIN:VCARD\r\nFN:x\r\n"})
        EXPECT_THROW(ReadCard(text), SyncError) << text;
}

} // namespace
} // namespace kalepo::sync
