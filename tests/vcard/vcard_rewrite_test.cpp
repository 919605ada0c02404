// Our export as other programs give it back: cards re-sorted, empty properties dropped, lines
// unfolded, and sometimes the extension properties dropped too. And the UID of each card.

#include "directory/directory_file.h"
#include "tests/vcard/sample_trees.h"
#include "vcard/vcard_export.h"
#include "vcard/vcard_import.h"
#include "vcard/vcard_reader.h"
#include "vcard/vcard_report.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <regex>
#include <set>

namespace kalepo::vcard {
namespace {

// A card's content lines, unfolded.
using CardLines = std::vector<std::string>;

std::vector<CardLines> SplitCards(const std::string& text) {
    std::vector<CardLines> cards;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = text.substr(start, end - start);
        if (line == "BEGIN:VCARD")
            cards.emplace_back();
        else if (line.front() == ' ')
            cards.back().back() += line.substr(1);
        else if (line != "END:VCARD")
            cards.back().push_back(line);
    }
    return cards;
}

std::string ValueOf(const CardLines& card, std::string_view name) {
    for (const std::string& line : card) {
        if (line.rfind(std::string(name) + ":", 0) == 0)
            return line.substr(name.size() + 1);
    }
    return {};
}

struct Rewrite {
    const char* name;
    bool dropExtensions;
    // Puts the cards in the program's order.
    void (*order)(std::vector<CardLines>&);
};

// What a contact program does when it writes our cards back: no empty property, LF line ends,
// unfolded lines, cards in its own order; extension properties kept unless it drops them too.
std::string Rewritten(const std::string& exported, const Rewrite& rewrite) {
    std::vector<CardLines> cards = SplitCards(exported);
    rewrite.order(cards);
    std::string out;
    for (const CardLines& card : cards) {
        out += "BEGIN:VCARD\n";
        for (const std::string& line : card) {
            if (line.back() == ':')
                continue;
            if (rewrite.dropExtensions && line.rfind("X-", 0) == 0)
                continue;
            out += line + "\n";
        }
        out += "END:VCARD\n";
    }
    return out;
}

void ByName(std::vector<CardLines>& cards) {
    std::stable_sort(cards.begin(), cards.end(), [](const CardLines& a, const CardLines& b) {
        return ValueOf(a, "FN") < ValueOf(b, "FN");
    });
}
void ByUid(std::vector<CardLines>& cards) {
    std::sort(cards.begin(), cards.end(), [](const CardLines& a, const CardLines& b) {
        return ValueOf(a, "UID") < ValueOf(b, "UID");
    });
}
void Reversed(std::vector<CardLines>& cards) {
    std::reverse(cards.begin(), cards.end());
}

class RewrittenExport : public ::testing::TestWithParam<Rewrite> {};

// The tree, the order of siblings, the exact titles and every field come back.
TEST_P(RewrittenExport, ImportsAsTheSameTree) {
    const DirectoryTree original = AwkwardTree();
    const std::string text = Rewritten(ExportVCards(original), GetParam());
    DirectoryTree imported;
    const ImportResult result = ImportText(text, "inutile", imported);
    EXPECT_EQ(result.added, original.EntryCount());
    EXPECT_EQ(ImportReportLines(result), std::vector<std::string>{});
    ExpectSameTree(original, imported);
}

INSTANTIATE_TEST_SUITE_P(Programs, RewrittenExport,
                         ::testing::Values(Rewrite{"SortedByName", false, ByName},
                                           Rewrite{"SortedByUid", false, ByUid},
                                           Rewrite{"Reversed", false, Reversed}),
                         [](const auto& info) { return std::string(info.param.name); });

// In the order we write them, cards without their place numbers (as earlier versions wrote them)
// still come back as the same tree by CATEGORIES alone.
TEST(RewrittenExport, InTreeOrderCategoriesAloneGiveTheSameTree) {
    const DirectoryTree original = AwkwardTree();
    std::string text = ExportVCards(original);
    for (const std::string_view name : {"X-KALEPO-ORDER:", "X-KALEPO-PARENT:"}) {
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at))
            text.erase(at, text.find("\r\n", at) + 2 - at);
    }
    DirectoryTree imported;
    EXPECT_EQ(ImportReportLines(ImportText(text, "inutile", imported)), std::vector<std::string>{});
    ExpectSameTree(original, imported);
}

// Without the extension properties, CATEGORIES still puts every entry below its parent, whatever
// the order of the cards; a top-level entry that has children comes back at the top level, one
// without children goes below the entry named after the file (its empty CATEGORIES is gone).
TEST(RewrittenExport, WithoutExtensionsKeepsThePathsAndFillsEachParent) {
    DirectoryTree original;
    DirectoryNode* amis = original.AddChildEntry(nullptr, "Amis", Record({"01"}));
    original.AddChildEntry(amis, "Paul", Record({"02"}));
    DirectoryNode* marie = original.AddChildEntry(amis, "Marie", Record({"03"}));
    original.AddChildEntry(marie, "Bureau", Record({"04"}));
    original.AddChildEntry(nullptr, "Travail", Record({"05"}));
    for (const Rewrite& rewrite :
         {Rewrite{"ByName", true, ByName}, Rewrite{"Reversed", true, Reversed}}) {
        DirectoryTree imported;
        const std::string text = Rewritten(ExportVCards(original), rewrite);
        EXPECT_EQ(ImportText(text, "carnet", imported).added, 5u);
        // Reversed, Amis's children come before Amis: it comes back at the top level.
        EXPECT_EQ(EncodeOutline(imported), rewrite.order == ByName
                                               ? "carnet\r\n\tAmis\r\n\tTravail\r\nAmis\r\n"
                                                 "\tMarie\r\n\t\tBureau\r\n\tPaul\r\n"
                                               : "carnet\r\n\tTravail\r\nAmis\r\n\tMarie\r\n"
                                                 "\t\tBureau\r\n\tPaul\r\n")
            << rewrite.name;
    }
}

// A tree deeper than any real one comes back cut at 64 levels, each cut told.
TEST(ExportThenImport, ADeeperTreeIsCutAt64Levels) {
    DirectoryTree original;
    DirectoryNode* node = nullptr;
    for (int level = 0; level < 67; ++level)
        node = original.AddChildEntry(node, "n" + std::to_string(level), Record({}));
    DirectoryTree imported;
    const ImportResult result = ImportText(ExportVCards(original), "inutile", imported);
    EXPECT_EQ(imported.EntryCount(), 67u);
    std::size_t deepest = 0;
    for (std::size_t i = 0; i < imported.EntryCount(); ++i)
        deepest = std::max<std::size_t>(deepest, imported.NodeAtIndex(i)->level());
    EXPECT_EQ(deepest, 64u);
    EXPECT_EQ(ImportReportLines(result),
              (std::vector<std::string>{
                  "Fiche 66 (n65) : Catégories, coupé à 64 niveaux (il y en avait 65)",
                  "Fiche 67 (n66) : Catégories, coupé à 64 niveaux (il y en avait 66)"}));
}

std::vector<std::string> Uids(const DirectoryTree& tree) {
    std::vector<std::string> uids;
    ForEachExportedCard(tree, [&](std::string_view uid, std::string_view card) {
        EXPECT_NE(card.find("\r\nUID:" + std::string(uid) + "\r\n"), std::string_view::npos);
        uids.emplace_back(uid);
    });
    return uids;
}

// One UID per entry, the same at every export of the same directory, a UUID that is also a safe
// file name.
TEST(ExportUid, IsUniqueStableAndAUuid) {
    const std::vector<std::string> uids = Uids(AwkwardTree());
    EXPECT_EQ(uids, Uids(AwkwardTree()));
    EXPECT_EQ(std::set<std::string>(uids.begin(), uids.end()).size(), uids.size());
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-8[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    for (const std::string& uid : uids)
        EXPECT_TRUE(std::regex_match(uid, uuid)) << uid;
}

// What changes a UID: the entry's or an ancestor's title, its place, an earlier sibling of the
// same title. What does not: its fields, other entries.
TEST(ExportUid, ChangesWithTheEntrysPlaceOnly) {
    auto tree = [](std::string_view parentTitle, bool earlierTwin, std::string_view phone) {
        DirectoryTree t;
        DirectoryNode* parent = t.AddChildEntry(nullptr, parentTitle, Record({}));
        t.AddChildEntry(nullptr, "Autre", Record({}));
        if (earlierTwin)
            t.AddChildEntry(parent, "Paul", Record({}));
        t.AddChildEntry(parent, "Paul", Record({phone}));
        return t;
    };
    // The UID of the last Paul, the one with the phone.
    auto paulOf = [](const DirectoryTree& t) {
        std::string uid;
        ForEachExportedCard(t, [&](std::string_view u, std::string_view card) {
            if (card.find("\r\nFN:Paul\r\n") != std::string_view::npos)
                uid = u;
        });
        return uid;
    };
    const std::string paul = paulOf(tree("Amis", false, "01"));
    EXPECT_EQ(paulOf(tree("Amis", false, "02")), paul);
    EXPECT_NE(paulOf(tree("Amies", false, "01")), paul);
    EXPECT_NE(paulOf(tree("Amis", true, "01")), paul);
}

} // namespace
} // namespace kalepo::vcard
