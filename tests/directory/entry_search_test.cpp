// The search in the entries: numbers by their digits, other texts without case or accents,
// every field and the title, and a search run in steps.

#include "directory/entry_search.h"
#include "directory/search_fold.h"

#include <gtest/gtest.h>

#include <memory>

namespace kalepo {
namespace {

// ---- One text against one field's text ----

struct MatchCase {
    const char* name;
    std::string_view needle; // code-page bytes, as typed
    std::string_view text;   // code-page bytes, as stored
    bool matches;
    // The default plan is the one the French-number cases use: +33 or 0033 stands for a national
    // number with a leading 0.
    DiallingPlan plan = {};
};

// Makes gtest print the case name in failure messages rather than the raw code-page bytes of the
// texts.
void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.name;
}

class Matcher : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Matcher, FindsWhatTheTextStandsFor) {
    const MatchCase& c = GetParam();
    const EntryMatcher matcher(c.needle, c.plan);
    EXPECT_EQ(matcher.matches(c.text), c.matches);
    // Both entry points are checked, so find must return a span exactly when matches says true.
    EXPECT_EQ(matcher.find(c.text).has_value(), c.matches);
}

// Country code first, then the trunk prefix that replaces it in the national form: +32 2 123 45 67
// stands for 02 123 45 67.
const DiallingPlan kBelgium{"32", "0"};
const DiallingPlan kItaly{"39", ""}; // national numbers keep their 0 after +39

// The lambda at the end turns each case name into the test name, so names must be unique and
// contain only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, Matcher,
    ::testing::Values(
        // Digits whatever stands between them.
        MatchCase{"SpacesAgainstDots", "06 12 34 56 78", "06.12.34.56.78", true},
        MatchCase{"SpacesAgainstDashes", "06 12 34 56 78", "06-12-34-56-78", true},
        MatchCase{"SpacesAgainstBrackets", "06 12 34 56 78", "(06) 12 34 56 78", true},
        MatchCase{"SpacesAgainstNone", "06 12 34 56 78", "0612345678", true},
        MatchCase{"NoneAgainstSpaces", "0612345678", "Portable : 06 12 34 56 78", true},
        MatchCase{"NoBreakSpaces", "06 12 34",
                  "06\xA0"
                  "12\xA0"
                  "34",
                  true},
        MatchCase{"PartOfTheNumber", "34 56", "06 12 34 56 78", true},
        MatchCase{"OtherDigits", "06 12 34 56 79", "06 12 34 56 78", false},
        // The international form of a French number stands for its national form.
        MatchCase{"PlusAgainstNational", "+33 6 12 34 56 78", "06 12 34 56 78", true},
        MatchCase{"DoubleZeroAgainstNational", "0033612345678", "06 12 34 56 78", true},
        MatchCase{"NationalAgainstPlus", "06 12 34 56 78", "+33 6 12 34 56 78", true},
        MatchCase{"NationalAgainstDoubleZero", "06 12 34 56 78", "0033 6 12 34 56 78", true},
        MatchCase{"NationalAgainstBracketedTrunk", "06 12 34 56 78", "+33 (0)6 12 34 56 78", true},
        MatchCase{"PlusAgainstBracketedTrunk", "+33 6 12 34", "+33 (0)6 12 34 56 78", true},
        MatchCase{"PlusAgainstDoubleZero", "+33 6 12 34 56 78", "0033612345678", true},
        MatchCase{"NationalStartAgainstPlus", "06 12", "Bureau +33 6 12 34 56 78", true},
        MatchCase{"CountryCodeWithoutPlusIsNoPrefix", "06 12 34", "33 6 12 34 56 78", false},
        MatchCase{"PlusAgainstAnotherNumber", "+33 6 12 34 56 78", "06 12 34 56 77", false},
        // Another country's numbers are compared as written, without their prefix.
        MatchCase{"ForeignPlusAgainstDoubleZero", "+44 20 7946 0958", "0044 20 7946 0958", true},
        MatchCase{"ForeignAgainstItsNationalForm", "+44 20 7946 0958", "020 7946 0958", false},
        MatchCase{"OtherPlanPlusAgainstNational", "+32 2 123 45 67", "02 123 45 67", true,
                  kBelgium},
        MatchCase{"OtherPlanIsNotFrance", "+33 6 12 34 56 78", "06 12 34 56 78", false, kBelgium},
        MatchCase{"PlanWithoutTrunkPrefix", "+39 06 1234 5678", "06 1234 5678", true, kItaly},
        MatchCase{"PlanWithoutTrunkPrefixReversed", "06 1234 5678", "+39 06 1234 5678", true,
                  kItaly},
        // The numbers of a text stay apart: letters or a line end end a number.
        MatchCase{"NumbersOfAnAddressStayApart", "1275", "12 rue Haute\r\n75011 Paris", false},
        MatchCase{"NumberInAnAddress", "75011", "12 rue Haute\r\n75011 Paris", true},
        // Other texts without regard to case or accents.
        MatchCase{"PlainAgainstAccentedCapital", "ecole",
                  "\xC9"
                  "cole Jules Ferry",
                  true},
        MatchCase{"AccentedCapitalAgainstSmall",
                  "\xC9"
                  "COLE",
                  "l'\xE9"
                  "cole",
                  true},
        MatchCase{"CaseAlone", "DUPONT", "Jean Dupont", true},
        MatchCase{"CedillaAndDiaeresis", "francois noel", "Fran\xE7ois No\xEBl", true},
        MatchCase{"CurlyApostrophe", "l'ecole",
                  "L\x92\xC9"
                  "COLE",
                  true},
        MatchCase{"BlanksAroundDoNotCount", "  dupont ", "Dupont", true},
        MatchCase{"AnotherName", "dupond", "Jean Dupont", false},
        MatchCase{"LongerThanTheText", "dupontel", "Dupont", false},
        MatchCase{"NumberWithLettersIsText", "rue 12", "12 rue Haute", false},
        MatchCase{"EmptyMatchesNothing", "", "Dupont", false},
        MatchCase{"BlanksMatchNothing", "   ", "Jean Dupont", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A text is searched by digits when it holds digits and otherwise only separators such as spaces,
// dots, brackets and a leading +; a lone + has no digit, so it is text, yet it is not empty,
// unlike a text of blanks.
TEST(Matcher, TellsWhetherItLooksForDigits) {
    EXPECT_TRUE(EntryMatcher("+33 (0)6 12").byDigits());
    EXPECT_TRUE(EntryMatcher("06.12").byDigits());
    EXPECT_FALSE(EntryMatcher("06 12 Jean").byDigits());
    EXPECT_FALSE(EntryMatcher("+").byDigits());
    EXPECT_TRUE(EntryMatcher(" ").empty());
    EXPECT_FALSE(EntryMatcher("+").empty());
}

// The national form a search text stands for.
TEST(NumberToFind, GivesTheNationalFormOfTheCountrysNumbers) {
    const DiallingPlan france;
    // +33 and 0033 give back the trunk 0, and a bracketed (0) after them is not doubled (0033 (0)6
    // 12 gives 0612); a foreign prefix stays as plain digits (+44 20 gives 4420); letters, a +
    // after a digit or no digit at all give no number.
    EXPECT_EQ(NumberToFind("+33 6 12 34 56 78", france), "0612345678");
    EXPECT_EQ(NumberToFind("0033 (0)6 12", france), "0612");
    EXPECT_EQ(NumberToFind("(01) 23-45.67", france), "01234567");
    EXPECT_EQ(NumberToFind("+44 20", france), "4420");
    EXPECT_EQ(NumberToFind("06 12 Jean", france), std::nullopt);
    EXPECT_EQ(NumberToFind("1+2", france), std::nullopt);
    EXPECT_EQ(NumberToFind("+ .", france), std::nullopt);
}

// A title written elsewhere has no length limit, nor has a text given to kalepo-cli: a text
// longer than the window takes is found as well, in a title longer than any field.
TEST(Matcher, FindsTextsOfAnyLength) {
    for (const std::size_t length : {255u, 256u, 1000u}) {
        // Case-folded, the needle is length-1 a's then b; in the title the only b is at 3*length,
        // preceded by a's, so the match starts at 3*length-(length-1) = 2*length+1, e.g. 513 for
        // 256.
        const std::string needle = std::string(length - 1, 'a') + "B";
        const std::string title = std::string(3 * length, 'A') + "b" + std::string(10, 'a');
        EXPECT_EQ(EntryMatcher(needle).find(title), (MatchSpan{2 * length + 1, length})) << length;
        // Cutting the title just after the b leaves no room for the needle's trailing a, so a
        // match of all but its end does not count.
        EXPECT_FALSE(EntryMatcher(needle + "a").matches(title.substr(0, 3 * length + 1))) << length;
    }
}

// ---- Where the match lies, for marking it ----

struct SpanCase {
    const char* name;
    std::string_view needle;
    std::string_view text;
    MatchSpan span;
};

void PrintTo(const SpanCase& c, std::ostream* os) {
    *os << c.name;
}

class Span : public ::testing::TestWithParam<SpanCase> {};

// The span is an offset and length in the stored bytes, the same as in the folded text because
// folding keeps one byte per byte.
TEST_P(Span, CoversTheMatchInTheStoredText) {
    const SpanCase& c = GetParam();
    EXPECT_EQ(EntryMatcher(c.needle).find(c.text), c.span);
}

// In Tel: 06.12.34 the digit 1 of 12 is at 8 and the span runs to the 4 at 12, five bytes with the
// dot; FirstOfTwoNumbers gives the 56 at 3, not the one on the next line.
INSTANTIATE_TEST_SUITE_P(
    Table, Span,
    ::testing::Values(
        SpanCase{"FoldedText",
                 "ecole",
                 "Rue de l'\xC9"
                 "cole",
                 {9, 5}},
        SpanCase{"DigitsWithSeparatorsBetween", "12 34", "Tel: 06.12.34.56.78", {8, 5}},
        SpanCase{"FirstOfTwoNumbers", "56", "01 56 00\r\n06 56", {3, 2}},
        // The trunk prefix that the national form puts in place of +33: from the "+" on.
        SpanCase{"InternationalStart", "06 12", "+33 6 12 34 56 78", {0, 8}},
        SpanCase{"InternationalStartAfterText", "06 12", "Bureau 0033 6 12", {7, 9}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Every field of the entry and its title ----

struct FieldCase {
    SearchField field;
    const char* label; // UTF-8
    const char* key;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.key;
}

class Fields : public ::testing::TestWithParam<FieldCase> {};

// One entry whose every text but one holds something else: the search names that one.
TEST_P(Fields, EachFieldIsSearchedAndNamed) {
    const FieldCase& c = GetParam();
    // Each field has a shown label and a key; the keys also serve as the test names.
    EXPECT_EQ(SearchFieldLabel(c.field), c.label);
    EXPECT_EQ(SearchFieldKey(c.field), c.key);

    auto record = std::make_unique<EntryRecord>();
    // The four phones are listed in the order the switch lists their enum values, because the enum
    // value minus one indexes this array.
    ShortString<30>* phones[] = {&record->TelPrive, &record->TelPro, &record->TelFax,
                                 &record->TelMobile};
    for (ShortString<30>* phone : phones)
        phone->assign("01 00 00 00 00");
    record->Mail.assign("autre@exemple.fr");
    record->Web.assign("https://exemple.fr");
    record->Adresse.assign("1 rue Haute");
    record->Notes.assign("rien");
    // The target holds both a text with accented letters and a number, so a text needle and two
    // forms of the number can each find it; the other fields hold texts none of the needles match.
    const std::string target = "Cible \xC9t\xE9 06 12 34 56 78";
    switch (c.field) {
    case SearchField::Title:
        break;
    case SearchField::TelPrive:
    case SearchField::TelPro:
    case SearchField::TelFax:
    case SearchField::TelMobile:
        phones[static_cast<int>(c.field) - 1]->assign(target);
        break;
    case SearchField::Mail:
        record->Mail.assign(target);
        break;
    case SearchField::Web:
        record->Web.assign(target);
        break;
    case SearchField::Adresse:
        record->Adresse.assign(target);
        break;
    case SearchField::Notes:
        record->Notes.assign(target);
        break;
    }
    DirectoryTree tree;
    // The title holds the target only in the Title case; otherwise it is Autre, which no needle
    // finds.
    const DirectoryNode* node = tree.AddChildEntry(
        nullptr, c.field == SearchField::Title ? target : "Autre", std::move(record));

    // Each needle must hit only the one field holding the target: FieldBit gives that field's bit
    // in the SearchFields mask and FirstField gives the field back from it.
    for (const char* needle : {"cible ete", "+33 6 12 34 56 78", "0612345678"}) {
        const SearchFields found = EntryMatcher(needle).matchingFields(*node);
        EXPECT_EQ(found, FieldBit(c.field)) << needle;
        EXPECT_EQ(FirstField(found), c.field) << needle;
    }
    // A miss gives an empty mask, 0.
    EXPECT_EQ(EntryMatcher("absent").matchingFields(*node), 0);
}

INSTANTIATE_TEST_SUITE_P(
    EveryField, Fields,
    ::testing::Values(FieldCase{SearchField::Title, "Titre", "title"},
                      FieldCase{SearchField::TelPrive, "Tel privé", "TelPrive"},
                      FieldCase{SearchField::TelPro, "Tel pro", "TelPro"},
                      FieldCase{SearchField::TelFax, "Tel Fax", "TelFax"},
                      FieldCase{SearchField::TelMobile, "Tel Mobile", "TelMobile"},
                      FieldCase{SearchField::Mail, "Mail", "Mail"},
                      FieldCase{SearchField::Web, "Web", "Web"},
                      FieldCase{SearchField::Adresse, "Adresse", "Adresse"},
                      FieldCase{SearchField::Notes, "Notes", "Notes"}),
    [](const auto& info) { return std::string(info.param.key); });

// ---- A whole tree, at once or in steps ----

// A/A1/A11, A/A2, B: each record's TelMobile holds `mobile[i]` for node i in absolute order.
DirectoryTree SmallTree(const std::vector<std::string>& mobiles) {
    DirectoryTree tree;
    std::size_t i = 0;
    // Each call takes the next mobile, and the adds below run in absolute order (A, A1, A11, A2,
    // B), so mobile i lands on node i.
    auto record = [&] {
        auto r = std::make_unique<EntryRecord>();
        r->TelMobile.assign(mobiles[i++]);
        return r;
    };
    DirectoryNode* a = tree.AddChildEntry(nullptr, "A", record());
    DirectoryNode* a1 = tree.AddChildEntry(a, "A1", record());
    tree.AddChildEntry(a1, "A11", record());
    tree.AddChildEntry(a, "A2", record());
    tree.AddChildEntry(nullptr, "B", record());
    return tree;
}

std::vector<std::size_t> HitIndexes(const DirectoryTree& tree, std::string_view needle,
                                    std::size_t stepSize) {
    std::vector<std::size_t> hits;
    // step tests up to stepSize entries and reports each hit with its absolute index and node; it
    // returns true while entries remain after that step.
    EntrySearch search(tree, EntryMatcher(needle));
    std::size_t steps = 0;
    while (search.step(stepSize, [&](const EntryHit& hit) {
        EXPECT_EQ(tree.NodeAtIndex(static_cast<long long>(hit.index)), hit.node);
        hits.push_back(hit.index);
    }))
        ++steps;
    EXPECT_TRUE(search.finished());
    EXPECT_EQ(search.tested(), tree.EntryCount());
    // The steps that return true plus the final false one make ceil(count/stepSize): 5 entries in
    // steps of 2 give two true steps and a last false one, 3 in all.
    EXPECT_EQ(steps + 1, (tree.EntryCount() + stepSize - 1) / stepSize);
    return hits;
}

TEST(EntrySearch, StepsFindWhatOneWalkFindsInAbsoluteOrder) {
    // Nodes 0, 2 and 4 hold the national, +33 and 0033 forms of one number; node 3 shares only its
    // start 06 and node 1 is empty, so neither is a hit.
    const DirectoryTree tree =
        SmallTree({"06 12 34 56 78", "", "+33 6 12 34 56 78", "06 99", "0033612345678"});
    std::vector<std::size_t> whole;
    ForEachEntryHit(tree, EntryMatcher("06 12 34 56 78"), [&](const EntryHit& hit) {
        EXPECT_EQ(hit.fields, FieldBit(SearchField::TelMobile));
        whole.push_back(hit.index);
    });
    EXPECT_EQ(whole, (std::vector<std::size_t>{0, 2, 4}));
    // Step sizes of one, below, equal to and above the count of 5 must all give hits 0, 2, 4 in
    // that order.
    for (std::size_t stepSize : {1, 2, 3, 5, 100})
        EXPECT_EQ(HitIndexes(tree, "06 12 34 56 78", stepSize), whole) << stepSize;
}

TEST(EntrySearch, NothingToLookForTestsNoEntry) {
    const DirectoryTree tree = SmallTree({"a", "b", "c", "d", "e"});
    // An empty matcher leaves the search finished from the start, and step then reports no hit and
    // returns false; an empty tree does the same with any needle.
    EntrySearch search(tree, EntryMatcher(""));
    EXPECT_TRUE(search.finished());
    EXPECT_FALSE(search.step(10, [](const EntryHit&) { ADD_FAILURE() << "a hit"; }));
    const DirectoryTree empty;
    EXPECT_TRUE(EntrySearch(empty, EntryMatcher("a")).finished());
}

TEST(EntrySearch, TitlePathRunsFromTheTop) {
    const DirectoryTree tree = SmallTree({"", "", "", "", ""});
    // TitlePath lists titles from the top-level ancestor down to the node itself: index 2 is A11
    // under A1 under A, and a top-level node gives only its own title.
    EXPECT_EQ(TitlePath(*tree.NodeAtIndex(2)), (std::vector<std::string_view>{"A", "A1", "A11"}));
    EXPECT_EQ(TitlePath(*tree.NodeAtIndex(4)), (std::vector<std::string_view>{"B"}));
}

// One byte folds to one byte, so a span in the folded text is the same span in the stored one.
TEST(SearchFold, EveryLetterFoldsToItsSmallPlainLetter) {
    EXPECT_EQ(FoldedForSearch("\xC0\xC2\xC4\xE0\xE2\xE4\xC7\xE7\xC8\xC9\xCA\xCB\xE8\xE9\xEA\xEB"),
              "aaaaaacceeeeeeee");
    EXPECT_EQ(FoldedForSearch("\xCE\xCF\xEE\xEF\xD4\xD6\xF4\xF6\xD9\xDB\xDC\xF9\xFB\xFC\x9F\xFF"),
              "iiiioooouuuuuuyy");
    // Some bytes fold to another non-ASCII byte rather than to an ASCII letter, and the length
    // still stays the same.
    EXPECT_EQ(FoldedForSearch("\x8C\x9C\xC6\xE6"), "\x9C\x9C\xE6\xE6");
    // ASCII capitals fold to small letters, while digits, punctuation and bytes with no folding
    // stay as they are.
    EXPECT_EQ(FoldedForSearch("AZaz09@\x80"), "azaz09@\x80");
    // Every one of the 256 byte values, zero included, must fold to exactly one byte.
    for (unsigned b = 0; b < 256; ++b)
        EXPECT_EQ(FoldedForSearch(std::string(1, static_cast<char>(b))).size(), 1u);
}

} // namespace
} // namespace kalepo
