// The export's text, and export then import giving back the same tree and fields.

#include "vcard/vcard_controls.h"
#include "vcard/vcard_export.h"
#include "vcard/vcard_import.h"
#include "vcard/vcard_reader.h"
#include "vcard/vcard_text.h"
#include "directory/directory_file.h"

#include <gtest/gtest.h>

namespace kalepo::vcard {
namespace {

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

TEST(ExportVCards, WritesEachEntryAsOneCard30) {
    DirectoryTree tree;
    DirectoryNode* amis = tree.AddChildEntry(nullptr, "Amis", Record({}));
    tree.AddChildEntry(amis, "Paul, Jr",
                       Record({"01", "02", "03", "04", "p@x.fr", "http://x.fr", "1 rue\r\nParis",
                               "a;b\\c \xE9t\xE9"}));
    EXPECT_EQ(ExportVCards(tree), "BEGIN:VCARD\r\n"
                                  "VERSION:3.0\r\n"
                                  "FN:Amis\r\n"
                                  "N:Amis;;;;\r\n"
                                  "CATEGORIES:\r\n"
                                  "END:VCARD\r\n"
                                  "BEGIN:VCARD\r\n"
                                  "VERSION:3.0\r\n"
                                  "FN:Paul\\, Jr\r\n"
                                  "N:Paul\\, Jr;;;;\r\n"
                                  "TEL;TYPE=home,voice:01\r\n"
                                  "TEL;TYPE=work,voice:02\r\n"
                                  "TEL;TYPE=fax:03\r\n"
                                  "TEL;TYPE=cell:04\r\n"
                                  "EMAIL;TYPE=internet:p@x.fr\r\n"
                                  "URL:http://x.fr\r\n"
                                  "ADR:;;1 rue\\nParis;;;;\r\n"
                                  "LABEL:1 rue\\nParis\r\n"
                                  "NOTE:a\\;b\\\\c \xC3\xA9t\xC3\xA9\r\n"
                                  "CATEGORIES:Amis\r\n"
                                  "END:VCARD\r\n");
}

TEST(ExportVCards, PathsEscapeTheirTitles) {
    DirectoryTree tree;
    DirectoryNode* a = tree.AddChildEntry(nullptr, "Clients/Fournisseurs, 2026", Record({}));
    DirectoryNode* b = tree.AddChildEntry(a, "", Record({}));
    tree.AddChildEntry(b, "X", Record({}));
    const std::string text = ExportVCards(tree);
    EXPECT_NE(text.find("CATEGORIES:Clients\xE2\x88\x95"
                        "Fournisseurs\\, 2026/ \r\n"),
              std::string::npos)
        << text;
}

struct FoldCase {
    const char* name;
    std::string line;
};

class Folding : public ::testing::TestWithParam<FoldCase> {};

// Lines of at most 75 octets, each a whole UTF-8 text, that unfold to the line given.
TEST_P(Folding, KeepsLinesShortAndCharactersWhole) {
    std::string out;
    AppendFolded(out, GetParam().line);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
    std::string unfolded;
    std::size_t start = 0;
    for (std::size_t end = out.find("\r\n"); end != std::string::npos;
         start = end + 2, end = out.find("\r\n", start)) {
        const std::string_view physical(out.data() + start, end - start);
        EXPECT_LE(physical.size(), 75u);
        const std::string_view content = start == 0 ? physical : physical.substr(1);
        if (start != 0) {
            EXPECT_EQ(physical.front(), ' ');
        }
        EXPECT_TRUE(IsValidUtf8(content));
        unfolded += content;
    }
    EXPECT_EQ(unfolded, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Lines, Folding,
                         ::testing::Values(FoldCase{"Short", "FN:Paul"},
                                           FoldCase{"Exactly75", std::string(75, 'a')},
                                           FoldCase{"Just76", std::string(76, 'a')},
                                           FoldCase{"LongAscii", "NOTE:" + std::string(300, 'x')},
                                           FoldCase{"TwoByteCharacters",
                                                    [] {
                                                        std::string s = "NOTE:";
                                                        for (int i = 0; i < 120; ++i)
                                                            s += "\xC3\xA9";
                                                        return s;
                                                    }()},
                                           FoldCase{"ThreeByteCharactersOffByOne",
                                                    [] {
                                                        std::string s = "FN:x";
                                                        for (int i = 0; i < 90; ++i)
                                                            s += "\xE2\x82\xAC";
                                                        return s;
                                                    }()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VCardText, EscapesAndUnescapesEachOther) {
    const std::string plain = "a\\b;c,d\r\ne:f\r\n";
    EXPECT_EQ(EscapeText(plain), "a\\\\b\\;c\\,d\\ne:f\\n");
    EXPECT_EQ(Unescape(EscapeText(plain), Escapes::Modern), plain);
    EXPECT_EQ(EscapeText("x\ry\nz"), "x\\ny\\nz");
}

// Every entry in every shape the tree allows, with texts that need each escape and fold.
DirectoryTree AwkwardTree() {
    DirectoryTree tree;
    // Every byte of the code page above ASCII but the five it leaves undefined, which stand for
    // control characters and which an import therefore never stores.
    std::string allHighBytes;
    for (int b = 0x80; b <= 0xFF; ++b) {
        if (!IsControlByte(static_cast<unsigned char>(b)))
            allHighBytes += static_cast<char>(b);
    }
    DirectoryNode* amis =
        tree.AddChildEntry(nullptr, "Amis",
                           Record({"01 23 45 67 89", "", "", "06 00", "amis@exemple.fr", "", "",
                                   "Groupe cr\xE9\xE9 en 2026\r\n"}));
    tree.AddChildEntry(amis, "Paul \"Polo\" ; Martin, Jr \\ fils",
                       Record({"+33 (0)1 23;45,67", "poste 12\\3", "fax: 03", "06 11 22 33 44",
                               "paul.martin@exemple.fr", "https://exemple.fr/a?b=c;d,e",
                               "12, rue de l'\xC9glise\r\n75011 Paris\r\nFrance",
                               "Code : 1234\r\n\r\n  indent\xE9\r\n\tTAB\r\n"}));
    DirectoryNode* slash = tree.AddChildEntry(amis, "A/B//C/", Record({"1"}));
    tree.AddChildEntry(slash, "/", Record({"2"}));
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
    tree.AddChildEntry(nullptr, allHighBytes,
                       Record({"", "", "", "", "", "", allHighBytes.substr(0, 123)}));
    tree.AddChildEntry(nullptr, "Fin   ", Record({"   ", "", "", "", "", "", "   ", "\r\n"}));
    // Fields at full capacity, in characters that take two and three octets in UTF-8.
    DirectoryNode* full = tree.AddChildEntry(
        nullptr, std::string(200, '\xE9'),
        Record({std::string(30, '\xE9'), std::string(30, '9'), std::string(30, '\x80'),
                std::string(30, ','), std::string(60, '\xE0'), std::string(60, ';'),
                std::string(255, '\x80'), std::string(255, '\\')}));
    DirectoryNode* deep = full;
    for (int level = 0; level < 8; ++level)
        deep = tree.AddChildEntry(deep, "niveau " + std::to_string(level), Record({"x"}));
    tree.AddChildEntry(nullptr, "Z", Record({}));
    return tree;
}

void ExpectSameTree(const DirectoryTree& a, const DirectoryTree& b) {
    ASSERT_EQ(EncodeOutline(a), EncodeOutline(b));
    for (std::size_t i = 0; i < a.EntryCount(); ++i) {
        const EntryRecord& x = *a.NodeAtIndex(static_cast<long long>(i))->record();
        const EntryRecord& y = *b.NodeAtIndex(static_cast<long long>(i))->record();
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

TEST(ExportThenImport, GivesTheSameTreeAndFieldsByteForByte) {
    const DirectoryTree original = AwkwardTree();
    const std::string text = ExportVCards(original);
    DirectoryTree imported;
    const ImportResult result = ImportCards(ReadCards(text), "inutile", imported);
    EXPECT_EQ(result.added, original.EntryCount());
    EXPECT_TRUE(result.changed.empty());
    ExpectSameTree(original, imported);
}

TEST(ExportThenImport, IntoADirectoryAddsTheWholeTreeAfterWhatIsThere) {
    const DirectoryTree original = AwkwardTree();
    DirectoryTree target;
    target.AddChildEntry(nullptr, "Amis", Record({"ancien"}));
    ImportCards(ReadCards(ExportVCards(original)), "inutile", target);
    EXPECT_EQ(target.topLevel(0)->record()->TelPrive.text(), "ancien");
    EXPECT_EQ(target.topLevel(0)->childCount(), 0u);
    target.DeleteEntry(target.topLevel(0));
    ExpectSameTree(original, target);
}

// A memo's line ends are written as "\n" and read as CR LF, the window's own line end: a CR or
// LF alone, which the window never keeps, comes back as CR LF.
TEST(ExportThenImport, LoneLineEndsComeBackAsCrLf) {
    DirectoryTree tree;
    tree.AddChildEntry(nullptr, "A", Record({"", "", "", "", "", "", "a\nb\rc", "x\n"}));
    DirectoryTree imported;
    ImportCards(ReadCards(ExportVCards(tree)), "inutile", imported);
    EXPECT_EQ(imported.topLevel(0)->record()->Adresse.text(), "a\r\nb\r\nc");
    EXPECT_EQ(imported.topLevel(0)->record()->Notes.text(), "x\r\n");
}

// A pair written elsewhere may hold control characters in any field; its export reads back
// without them, each change reported.
TEST(ExportThenImport, ControlCharactersOfAPairWrittenElsewhereAreDropped) {
    DirectoryTree tree;
    tree.AddChildEntry(nullptr, "a\tb \x01\x7F",
                       Record({"\x01 2", "", "", "", "", "", "x\ty\x0C", "\x7F"}));
    DirectoryTree imported;
    const ImportResult result = ImportCards(ReadCards(ExportVCards(tree)), "inutile", imported);
    const DirectoryNode& node = *imported.topLevel(0);
    EXPECT_EQ(node.title(), "a b ");
    EXPECT_EQ(node.record()->TelPrive.text(), " 2");
    EXPECT_EQ(node.record()->Adresse.text(), "x\ty");
    EXPECT_EQ(node.record()->Notes.text(), "");
    ASSERT_EQ(result.changed.size(), 1u);
    EXPECT_EQ(result.changed[0].changes.size(), 5u);
}

} // namespace
} // namespace kalepo::vcard
