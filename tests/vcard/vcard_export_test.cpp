// The export's text, and export then import giving back the same tree and fields.

#include "directory/codepage.h"
#include "directory/directory_file.h"
#include "tests/vcard/sample_trees.h"
#include "vcard/vcard_export.h"
#include "vcard/vcard_import.h"
#include "vcard/vcard_reader.h"
#include "vcard/vcard_text.h"

#include <gtest/gtest.h>

namespace kalepo::vcard {
namespace {

// The text without its UID lines, which have tests of their own.
std::string WithoutUids(std::string text) {
    // Each UID line is erased through its CR LF. The search restarts at the same position because
    // the text after it has moved up; every UID line is assumed to end in CR LF.
    for (std::size_t at = text.find("UID:"); at != std::string::npos; at = text.find("UID:", at))
        text.erase(at, text.find("\r\n", at) + 2 - at);
    return text;
}

// The expected export is version 3.0 with CR LF lines. The three entries are numbered 1 to 3 in
// tree order by X-KALEPO-ORDER, and children point to their parent's number. Empty fields write no
// line. The address gives both ADR and LABEL with its line end as "\n". Code-page é (0xE9) becomes
// UTF-8 C3 A9. An empty title is written as "(sans titre)" and the real empty title is kept in
// X-KALEPO-TITLE.
TEST(ExportVCards, WritesEachEntryAsOneCard30) {
    DirectoryTree tree;
    DirectoryNode* amis = tree.AddChildEntry(nullptr, "Amis", Record({}));
    tree.AddChildEntry(amis, "Paul, Jr",
                       Record({"01", "02", "03", "04", "p@x.fr", "http://x.fr/?ll=48.85,2.35;z=3",
                               "1 rue\r\nParis", "a;b\\c \xE9t\xE9"}));
    tree.AddChildEntry(amis, "", Record({}));
    EXPECT_EQ(WithoutUids(ExportVCards(tree)), "BEGIN:VCARD\r\n"
                                               "VERSION:3.0\r\n"
                                               "FN:Amis\r\n"
                                               "N:Amis;;;;\r\n"
                                               "CATEGORIES:\r\n"
                                               "X-KALEPO-ORDER:1\r\n"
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
                                               "URL:http://x.fr/?ll=48.85\\,2.35\\;z=3\r\n"
                                               "ADR:;;1 rue\\nParis;;;;\r\n"
                                               "LABEL:1 rue\\nParis\r\n"
                                               "NOTE:a\\;b\\\\c \xC3\xA9t\xC3\xA9\r\n"
                                               "CATEGORIES:Amis\r\n"
                                               "X-KALEPO-ORDER:2\r\n"
                                               "X-KALEPO-PARENT:1\r\n"
                                               "END:VCARD\r\n"
                                               "BEGIN:VCARD\r\n"
                                               "VERSION:3.0\r\n"
                                               "FN:(sans titre)\r\n"
                                               "N:(sans titre);;;;\r\n"
                                               "X-KALEPO-TITLE:\"\"\r\n"
                                               "CATEGORIES:Amis\r\n"
                                               "X-KALEPO-ORDER:3\r\n"
                                               "X-KALEPO-PARENT:1\r\n"
                                               "END:VCARD\r\n");
}

// A slash inside a title is written as the three-byte sequence shown, so it cannot be read as a
// path separator, and the comma is escaped. The empty middle title appears in the path as a single
// space, which keeps the path element from being empty.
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
    // At least two bytes are required before the last two are taken, so an empty output fails here
    // instead of in substr.
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
    std::string unfolded;
    std::size_t start = 0;
    // Each physical line runs up to its CR LF. After the first line, each one must begin with the
    // folding space, which is stripped before the pieces are joined.
    for (std::size_t end = out.find("\r\n"); end != std::string::npos;
         start = end + 2, end = out.find("\r\n", start)) {
        const std::string_view physical(out.data() + start, end - start);
        EXPECT_LE(physical.size(), 75u);
        const std::string_view content = start == 0 ? physical : physical.substr(1);
        if (start != 0) {
            EXPECT_EQ(physical.front(), ' ');
        }
        // Each physical line must be valid UTF-8 on its own, so a fold never splits a multi-byte
        // character.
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
                                                        // "FN:x" is 4 bytes, and 4 + 3 × 23 = 73 while 4 + 3
                                                        // × 24 = 76, so no first line can end exactly at 75.
                                                        // Cutting at byte 75 would split a euro sign.
                                                        std::string s = "FN:x";
                                                        for (int i = 0; i < 90; ++i)
                                                            s += "\xE2\x82\xAC";
                                                        return s;
                                                    }()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VCardText, EscapesAndUnescapesEachOther) {
    const std::string plain = "a\\b;c,d\r\ne:f\r\n";
    // Backslash, semicolon and comma get a backslash, CR LF becomes "\n", and the colon stays
    // bare.
    EXPECT_EQ(EscapeText(plain), "a\\\\b\\;c\\,d\\ne:f\\n");
    EXPECT_EQ(Unescape(EscapeText(plain), Escapes::Modern), plain);
    // A lone CR and a lone LF each become "\n" as well, so this escape cannot be undone exactly;
    // the round trip above holds only for CR LF.
    EXPECT_EQ(EscapeText("x\ry\nz"), "x\\ny\\nz");
}

// Web addresses that hold commas and semicolons. Python's vobject, behind contact programs and
// CardDAV servers, reads URL as text and keeps only what comes before its first bare comma: the
// export escapes both, as such a server writes them itself.
struct WebCase {
    const char* name;
    std::string web;     // the field, code page
    std::string urlLine; // as exported
};

// Lets gtest print a failing case by its name instead of its bytes.
std::ostream& operator<<(std::ostream& out, const WebCase& c) {
    return out << c.name;
}

class WebAddressExport : public ::testing::TestWithParam<WebCase> {};

// The URL line must match the expected escaping, a comma-splitting reader must still see the whole
// address in its first piece, and the import must give back the code-page field byte for byte.
TEST_P(WebAddressExport, SurvivesAReaderOfTextAndComesBackWhole) {
    const WebCase& c = GetParam();
    DirectoryTree tree;
    tree.AddChildEntry(nullptr, "A", Record({"", "", "", "", "", c.web}));
    const std::string text = ExportVCards(tree);
    const std::size_t at = text.find("\r\nURL:");
    ASSERT_NE(at, std::string::npos) << text;
    // at + 2 skips the CR LF in front of "URL:", and the line runs up to its own CR LF.
    const std::string line = text.substr(at + 2, text.find("\r\n", at + 2) - at - 2);
    EXPECT_EQ(line, c.urlLine);
    // As vobject reads it: the first of the value's comma-separated texts.
    const std::string_view value = std::string_view(line).substr(4);
    EXPECT_EQ(Unescape(SplitUnescaped(value, ',').front(), Escapes::Modern), Cp1252ToUtf8(c.web));
    DirectoryTree imported;
    ImportCards(ReadCards(text), "inutile", imported);
    EXPECT_EQ(imported.topLevel(0)->record().Web.text(), c.web);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Forms, WebAddressExport, ::testing::Values(
    WebCase{"Plain", "http://exemple.fr/", "URL:http://exemple.fr/"},
    WebCase{"QueryWithSemicolonAndComma", "http://x.fr/a?b=1;c=2,3",
            "URL:http://x.fr/a?b=1\\;c=2\\,3"},
    WebCase{"MapCoordinates", "https://exemple.fr/carte?ll=48.85,2.35&z=3",
            "URL:https://exemple.fr/carte?ll=48.85\\,2.35&z=3"},
    WebCase{"SeveralCommas", "http://x.fr/,,a,", "URL:http://x.fr/\\,\\,a\\,"},
    // Not a web address, but a pair written elsewhere may hold it: it comes back as it was.
    WebCase{"Backslashes", "\\\\serveur\\partage\\n", "URL:\\\\\\\\serveur\\\\partage\\\\n"},
    WebCase{"Accents", "http://exemple.fr/\xE9t\xE9,1",
            "URL:http://exemple.fr/\xC3\xA9t\xC3\xA9\\,1"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// What other programs write, escaped as text or bare, in each version: the same web address.
TEST(WebAddressImport, ReadsEscapedAndBareFormsAlike) {
    const std::string_view web = "http://x.fr/a?b=1;c=2,3";
    struct Case {
        std::string_view version;
        std::string_view line;
    };
    const Case cases[] = {
        {"3.0", "URL:http://x.fr/a?b=1;c=2,3"},
        {"3.0", "URL:http://x.fr/a?b=1\\;c=2\\,3"},
        {"3.0", "item1.URL;type=pref:http\\://x.fr/a?b=1\\;c=2\\,3"},
        {"2.1", "URL:http://x.fr/a?b=1;c=2,3"},
        {"2.1", "URL:http://x.fr/a?b=1\\;c=2\\,3"},
        {"2.1", "URL;WORK:http://x.fr/a?b=1;c=2\\,3"},
        {"4.0", "URL:http://x.fr/a?b=1;c=2,3"},
        {"4.0", "URL;TYPE=work:http://x.fr/a?b=1\\;c=2\\,3"},
    };
    for (const Case& c : cases) {
        // A minimal card of the given version, holding only FN and the URL line under test.
        const std::string card = "BEGIN:VCARD\r\nVERSION:" + std::string(c.version) +
                                 "\r\nFN:A\r\n" + std::string(c.line) + "\r\nEND:VCARD\r\n";
        DirectoryTree tree;
        const ImportResult result = ImportCards(ReadCards(card), "c", tree);
        // Such a card, without the export's own X-KALEPO lines, lands one level down under the
        // first top-level entry. The web field must be the same for every form.
        EXPECT_EQ(tree.topLevel(0)->child(0)->record().Web.text(), web) << card;
        // An empty changed list means the import had to alter nothing to store the address.
        EXPECT_TRUE(result.changed.empty()) << card;
    }
}

TEST(ExportThenImport, GivesTheSameTreeAndFieldsByteForByte) {
    const DirectoryTree original = AwkwardTree();
    const std::string text = ExportVCards(original);
    DirectoryTree imported;
    const ImportResult result = ImportCards(ReadCards(text), "inutile", imported);
    // Every entry of the original is reported as added, and none as changed.
    EXPECT_EQ(result.added, original.EntryCount());
    EXPECT_TRUE(result.changed.empty());
    ExpectSameTree(original, imported);
}

TEST(ExportThenImport, IntoADirectoryAddsTheWholeTreeAfterWhatIsThere) {
    const DirectoryTree original = AwkwardTree();
    DirectoryTree target;
    target.AddChildEntry(nullptr, "Amis", Record({"ancien"}));
    // The target's own "Amis" entry is not merged with the imported "Amis". It keeps its field and
    // gets no children, and the whole imported tree goes after it, so deleting it leaves exactly
    // the original.
    ImportCards(ReadCards(ExportVCards(original)), "inutile", target);
    EXPECT_EQ(target.topLevel(0)->record().TelPrive.text(), "ancien");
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
    // "a\nb\rc" comes back as "a\r\nb\r\nc", and the note "x\n" as "x\r\n".
    EXPECT_EQ(imported.topLevel(0)->record().Adresse.text(), "a\r\nb\r\nc");
    EXPECT_EQ(imported.topLevel(0)->record().Notes.text(), "x\r\n");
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
    // In the title the tab came back as a space and \x01 and \x7F are gone. In the address the tab
    // is kept and the form feed is dropped.
    EXPECT_EQ(node.title(), "a b ");
    EXPECT_EQ(node.record().TelPrive.text(), " 2");
    EXPECT_EQ(node.record().Adresse.text(), "x\ty");
    EXPECT_EQ(node.record().Notes.text(), "");
    ASSERT_EQ(result.changed.size(), 1u);
    // All the changes are reported on the one entry that had them: five in all.
    EXPECT_EQ(result.changed[0].changes.size(), 5u);
}

} // namespace
} // namespace kalepo::vcard

namespace kalepo::vcard {
namespace {

// A caller that shows the export's progress hears of it as it goes, and may stop it.
TEST(ExportVCards, TellsItsProgressAndStopsWhenAsked) {
    DirectoryTree tree;
    // 600 entries, so the export crosses two report points before it ends.
    for (int i = 0; i < 600; ++i)
        tree.AddChildEntry(nullptr, "N" + std::to_string(i), std::make_unique<EntryRecord>());
    std::vector<std::size_t> heard;
    const std::string whole = ExportVCards(tree, [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, 600u);
        heard.push_back(done);
        return true;
    });
    // Passing a callback must not change the text; the result equals the export without one.
    EXPECT_EQ(whole, ExportVCards(tree));
    // Reports come after every 256 entries, here at 256 and 512, with none at the start and none
    // at the end (600).
    EXPECT_EQ(heard, (std::vector<std::size_t>{256, 512}));

    std::size_t asked = 0;
    EXPECT_THROW(ExportVCards(tree,
                              [&](std::size_t, std::size_t) {
                                  ++asked;
                                  return false;
                              }),
                 Cancelled);
    // The first false stops the export at once with Cancelled, so the callback is asked exactly
    // once.
    EXPECT_EQ(asked, 1u);
}

} // namespace
} // namespace kalepo::vcard
