// The plain rules behind sorting and finding, without a window.

#include "directory/directory_file.h"
#include "mainwindow/title_match.h"
#include "mainwindow/title_order.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kalepo {
namespace {

// One row of the table below: a title, the text looked for in it, the two search options and the
// answer expected.
struct MatchCase {
    std::string title;
    std::string text;
    bool wholeWord;
    bool matchCase;
    bool matches;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to name a failing row,
// e.g. "Paul / pAUL whole"; an option is shown only when it is set.
void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.title << " / " << c.text << (c.wholeWord ? " whole" : "")
        << (c.matchCase ? " case" : "");
}

class TitleMatchesTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(TitleMatchesTest, FollowsTheFourRules) {
    const MatchCase& c = GetParam();
    // The braces fill the options in the order whole word, then match case.
    EXPECT_EQ(TitleMatches(c.title, c.text, {c.wholeWord, c.matchCase}), c.matches)
        << c.title << " / " << c.text;
}

// In these rows a whole-word search needs the text to cover the whole title ("Paula" does not
// match "Paul"), while the other kind is content with any place inside it.
INSTANTIATE_TEST_SUITE_P(Cases, TitleMatchesTest,
                         ::testing::Values(MatchCase{"Paul", "Paul", true, true, true},
                                           MatchCase{"Paula", "Paul", true, true, false},
                                           MatchCase{"Paul", "paul", true, true, false},
                                           MatchCase{"Paul", "pAUL", true, false, true},
                                           MatchCase{"Paula", "paul", true, false, false},
                                           MatchCase{"Saint-Martin", "Martin", false, true, true},
                                           MatchCase{"martin", "Martin", false, true, false},
                                           MatchCase{"Saint-Martin", "MARTIN", false, false, true},
                                           MatchCase{"Mart", "Martin", false, false, false},
                                           // Only A to Z fold: É (0xC9) and é (0xE9) stay apart.
                                           MatchCase{"ecole", "Ecole", false, false, true},
                                           MatchCase{"\xe9"
                                                     "cole",
                                                     "\xc9"
                                                     "COLE",
                                                     false, false, false},
                                           MatchCase{"\xe9"
                                                     "cole",
                                                     "\xe9"
                                                     "COLE",
                                                     true, false, true},
                                           MatchCase{"", "a", false, false, false},
                                           // Partial matches that overlap the real one.
                                           MatchCase{"aaab", "aab", false, true, true},
                                           MatchCase{"abababc", "ababc", false, true, true},
                                           MatchCase{"abaAbAbac", "ABABAC", false, false, true},
                                           MatchCase{"abababab", "ababc", false, true, false}));

// Against the plain search the rules describe, on titles and texts of up to six letters from a
// small alphabet (where partial matches overlap most). A search step never looks for the empty
// text.
TEST(TitleMatchesTest, AgreesWithThePlainSearchOnShortTexts) {
    // Lowers only the capitals A to Z, by adding 32 ('A' is 65, 'a' is 97), which is the folding
    // rule of the table's rows.
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    // The empty word is the seed the length-1 words are grown from.
    std::vector<std::string> words{""};
    // Builds every word of length 1 to 6 over 'a', 'b' and 'A', level by level. Each pass extends
    // only the words the previous pass added, the range from first to last, so the list grows 1 +
    // 3 + 9 + 27 + 81 + 243 + 729 = 1093 words.
    for (std::size_t length = 1, first = 0; length <= 6; ++length) {
        const std::size_t last = words.size();
        for (std::size_t i = first; i < last; ++i)
            for (const char c : {'a', 'b', 'A'})
                if (words[i].size() == length - 1)
                    words.push_back(words[i] + c);
        first = last;
    }
    // The steps of 3 and 7 sample the pairs: about 365 titles against 156 texts, each with both
    // case modes. The texts start at 1 to skip the empty word.
    for (std::size_t t = 0; t < words.size(); t += 3) {
        for (std::size_t x = 1; x < words.size(); x += 7) {
            const std::string& title = words[t];
            const std::string& text = words[x];
            for (const bool matchCase : {false, true}) {
                const auto same = [&](char a, char b) {
                    return matchCase ? a == b : fold(a) == fold(b);
                };
                // std::search gives the title's end when the text occurs nowhere, so an empty
                // title never matches a non-empty text.
                const bool plain = std::search(title.begin(), title.end(), text.begin(), text.end(),
                                               same) != title.end();
                // ASSERT stops at the first disagreement instead of reporting thousands of them.
                ASSERT_EQ(TitleMatches(title, text, {false, matchCase}), plain)
                    << title << " / " << text << (matchCase ? " case" : "");
            }
        }
    }
}

TEST(FindTitleTest, StartsAtTheResumePositionAndNeverWraps) {
    // Outline order gives the indexes Paul 0, Martin 1, Paula 2 and Zoé 3.
    const DirectoryTree tree = ParseOutline("Paul\nMartin\n\tPaula\nZo\xe9");
    // The search starts at the given index and includes it. From 0 "Paul" itself is found, and
    // from 1 Martin is passed over for Paula at 2.
    const std::optional<FoundTitle> first = FindTitle(tree, 0, "pau", {});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->index, 0u);
    EXPECT_EQ(first->node->title(), "Paul");
    const std::optional<FoundTitle> second = FindTitle(tree, 1, "pau", {});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->index, 2u);
    EXPECT_EQ(second->node->title(), "Paula");
    // From 3 only Zoé is left and the search does not go back to Paul. 4 is one past the last
    // entry and finds nothing as well.
    EXPECT_FALSE(FindTitle(tree, 3, "pau", {}));
    EXPECT_FALSE(FindTitle(tree, 4, "pau", {}));
}

// sortOrder gives indexes into titles in sorted order. They are turned back into owned strings so
// that the result can be compared with a plain list.
std::vector<std::string> Sorted(const TitleOrder& order, std::vector<std::string_view> titles) {
    std::vector<std::string> sorted;
    for (const std::size_t i : order.sortOrder(titles))
        sorted.emplace_back(titles[i]);
    return sorted;
}

using Titles = std::vector<std::string>;

class TitleOrderTest : public ::testing::TestWithParam<QLocale> {};

// Names each instance "C" or by the locale's name, for example "fr_FR".
std::string LocaleName(const ::testing::TestParamInfo<QLocale>& info) {
    return info.param.language() == QLocale::C ? "C" : info.param.name().toStdString();
}

TEST_P(TitleOrderTest, SortsAsWordsLowerCaseFirst) {
    const TitleOrder order(GetParam());
    EXPECT_EQ(Sorted(order, {"Zo\xe9", "alain", "Bernard"}),
              (Titles{"alain", "Bernard", "Zo\xe9"}));
    EXPECT_EQ(Sorted(order, {"Durand", "Dupont", "dupont"}),
              (Titles{"dupont", "Dupont", "Durand"}));
    // Hyphens and apostrophes are passed over: "SaintMartin" after "Sainte".
    EXPECT_EQ(Sorted(order, {"Saint-Martin", "Sainte"}), (Titles{"Sainte", "Saint-Martin"}));
    // With the apostrophe passed over, "dArtagnan" meets "Dab". The first two letters tie apart
    // from case, then 'r' comes after 'b'.
    EXPECT_EQ(Sorted(order, {"d'Artagnan", "Dab"}), (Titles{"Dab", "d'Artagnan"}));
    // Spaces and other signs count, and come before letters.
    EXPECT_EQ(Sorted(order, {"Lefort", "Le Roy", "Leblanc", "Le Goff", "(Urgences)", "SAMU",
                             "Dr. Martin", "Drouot"}),
              (Titles{"(Urgences)", "Dr. Martin", "Drouot", "Le Goff", "Le Roy", "Leblanc",
                      "Lefort", "SAMU"}));
    // Accents decide only between otherwise equal titles.
    EXPECT_EQ(Sorted(order, {"\xe9"
                             "cole",
                             "ecole", "Ecoles"}),
              (Titles{"ecole",
                      "\xe9"
                      "cole",
                      "Ecoles"}));
}

TEST_P(TitleOrderTest, EqualTitlesKeepTheirOrder) {
    const TitleOrder order(GetParam());
    const std::vector<std::string_view> titles{"B", "A", "B", "A"};
    // The sort is stable: the A's at 1 and 3 keep their order, then the B's at 0 and 2 follow.
    EXPECT_EQ(order.sortOrder(titles), (std::vector<std::size_t>{1, 3, 0, 2}));
}

// The user's French locale, and the C locale, which has no word order of its own.
INSTANTIATE_TEST_SUITE_P(Locales, TitleOrderTest,
                         ::testing::Values(QLocale(QLocale::French, QLocale::France),
                                           QLocale(QLocale::C)),
                         LocaleName);

} // namespace
} // namespace kalepo
