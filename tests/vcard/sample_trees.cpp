/*
 * Builds the sample data for the vCard tests and checks the results. Record fills a record from a
 * short list of field texts. AwkwardTree combines those records into a tree with every shape and
 * byte the tests must round-trip: empty titles, slashes, duplicate sibling titles, escapes, line
 * ends, high code-page bytes, long fields and deep nesting. ExpectSameTree compares two trees
 * first by their encoded outline, then field by field at each index.
 */
#include "tests/vcard/sample_trees.h"

#include "directory/directory_file.h"
#include "vcard/vcard_controls.h"

#include <gtest/gtest.h>

namespace kalepo::vcard {

// Fields are taken in record order, TelPrive first. Once the list runs out, next() gives empty
// text, so Record({"1"}) sets only TelPrive and Record({}) gives an all-empty record. Values past
// the eighth are ignored.
std::unique_ptr<EntryRecord> Record(std::initializer_list<std::string_view> fields) {
    auto record = std::make_unique<EntryRecord>();
    const auto* text = fields.begin();
    auto next = [&]() { return text != fields.end() ? *text++ : std::string_view(""); };
    record->TelPrive.assign(next());
    record->TelPro.assign(next());
    record->TelFax.assign(next());
    record->TelMobile.assign(next());
    record->Mail.assign(next());
    record->Web.assign(next());
    record->Adresse.assign(next());
    record->Notes.assign(next());
    return record;
}

// Every entry in every shape the tree allows, with texts that need each escape and fold.
DirectoryTree AwkwardTree() {
    DirectoryTree tree;
    // Every byte of the code page above ASCII but the five it leaves undefined, which stand for
    // control characters and which an import therefore never stores.
    std::string allHighBytes;
    // The counter is an int so that the loop can reach 0xFF and then end; an unsigned char counter
    // would wrap to zero and never stop.
    for (int b = 0x80; b <= 0xFF; ++b) {
        if (!IsControlByte(static_cast<unsigned char>(b)))
            allHighBytes += static_cast<char>(b);
    }
    DirectoryNode* amis =
        tree.AddChildEntry(nullptr, "Amis",
                           Record({"01 23 45 67 89", "", "", "06 00", "amis@exemple.fr", "", "",
                                   "Groupe cr\xE9\xE9 en 2026\r\n"}));
    // The title and fields hold the characters vCard text escapes (quote, semicolon, comma,
    // backslash), and the address and note hold CR LF line ends, blank lines, a leading indent and
    // a tab.
    tree.AddChildEntry(amis, "Paul \"Polo\" ; Martin, Jr \\ fils",
                       Record({"+33 (0)1 23;45,67", "poste 12\\3", "fax: 03", "06 11 22 33 44",
                               "paul.martin@exemple.fr", "https://exemple.fr/a?b=c;d,e",
                               "12, rue de l'\xC9glise\r\n75011 Paris\r\nFrance",
                               "Code : 1234\r\n\r\n  indent\xE9\r\n\tTAB\r\n"}));
    // Titles made of slashes, at two levels, must survive being written into a slash-separated
    // path.
    DirectoryNode* slash = tree.AddChildEntry(amis, "A/B//C/", Record({"1"}));
    tree.AddChildEntry(slash, "/", Record({"2"}));
    // An empty top-level title with a child, and an empty title under it with a child of its own,
    // so empty titles appear at several depths of a path.
    DirectoryNode* empty = tree.AddChildEntry(nullptr, "", Record({}));
    tree.AddChildEntry(empty, "sous un titre vide", Record({"3"}));
    DirectoryNode* emptyChild = tree.AddChildEntry(empty, "", Record({}));
    tree.AddChildEntry(emptyChild, "deux vides", Record({}));
    // Siblings of the same title keep their own children.
    for (const char* phone : {"10", "20"}) {
        DirectoryNode* dupont = tree.AddChildEntry(nullptr, "Dupont", Record({phone}));
        tree.AddChildEntry(dupont, "Jean", Record({phone, phone}));
        tree.AddChildEntry(dupont, "Dupont", Record({phone}));
    }
    // The title, and part of the address, are made of the high bytes gathered above.
    tree.AddChildEntry(nullptr, allHighBytes,
                       Record({"", "", "", "", "", "", allHighBytes.substr(0, 123)}));
    // A title with trailing spaces, and fields holding only spaces or only a line end, so the
    // round trip keeps whitespace.
    tree.AddChildEntry(nullptr, "Fin   ", Record({"   ", "", "", "", "", "", "   ", "\r\n"}));
    // Fields at full capacity, in characters that take two and three octets in UTF-8.
    DirectoryNode* full = tree.AddChildEntry(
        nullptr, std::string(200, '\xE9'),
        Record({std::string(30, '\xE9'), std::string(30, '9'), std::string(30, '\x80'),
                std::string(30, ','), std::string(60, '\xE0'), std::string(60, ';'),
                std::string(255, '\x80'), std::string(255, '\\')}));
    // Eight levels of nesting are hung below the entry with the long title, so deep paths include
    // its long path element.
    DirectoryNode* deep = full;
    for (int level = 0; level < 8; ++level)
        deep = tree.AddChildEntry(deep, "niveau " + std::to_string(level), Record({"x"}));
    // A final plain top-level entry, so the tree does not end inside the deep branch.
    tree.AddChildEntry(nullptr, "Z", Record({}));
    return tree;
}

void ExpectSameTree(const DirectoryTree& a, const DirectoryTree& b) {
    // ASSERT, not EXPECT: once the outlines match, both trees have the same entries in the same
    // order, so index i is valid in each and names the same entry.
    ASSERT_EQ(EncodeOutline(a), EncodeOutline(b));
    for (std::size_t i = 0; i < a.EntryCount(); ++i) {
        const EntryRecord x = a.NodeAtIndex(static_cast<long long>(i))->record();
        const EntryRecord y = b.NodeAtIndex(static_cast<long long>(i))->record();
        EXPECT_EQ(x.TelPrive.text(), y.TelPrive.text()) << i;
        EXPECT_EQ(x.TelPro.text(), y.TelPro.text()) << i;
        EXPECT_EQ(x.TelFax.text(), y.TelFax.text()) << i;
        EXPECT_EQ(x.TelMobile.text(), y.TelMobile.text()) << i;
        EXPECT_EQ(x.Mail.text(), y.Mail.text()) << i;
        EXPECT_EQ(x.Web.text(), y.Web.text()) << i;
        EXPECT_EQ(x.Adresse.text(), y.Adresse.text()) << i;
        EXPECT_EQ(x.Notes.text(), y.Notes.text()) << i;
    }
}

} // namespace kalepo::vcard
