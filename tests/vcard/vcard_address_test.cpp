// An address given twice, from its parts (ADR) and as typed (LABEL): which LABEL goes with which
// ADR, and which of the two texts goes in the field.

#include "vcard/vcard_address_choice.h"

#include <gtest/gtest.h>

namespace kalepo::vcard {
namespace {

// Short names for the kinds, to keep the case tables on one line.
constexpr auto kHome = AddressKind::Home;
constexpr auto kWork = AddressKind::Work;
constexpr auto kUnsaid = AddressKind::Unsaid;

// PairLabels fills labelOf with one label index per ADR, or kNoLabel. A kind matches its own kind
// first. An unsaid kind on either side takes what is left, in order. For {Home, Unsaid} against
// {Work, Home}, Home takes label 1 and the unsaid ADR takes label 0.
TEST(PairLabels, GoesByKindThenByOrder) {
    struct Case {
        const char* name;
        std::vector<AddressKind> adrs;
        std::vector<AddressKind> labels;
        std::vector<std::size_t> labelOf;
    };
    const std::size_t none = kNoLabel;
    const Case cases[] = {
        {"OneOfTheSameKind", {kWork}, {kWork}, {0}},
        {"OneOfAnotherKind", {kHome}, {kWork}, {none}},
        {"OneWithoutAKind", {kUnsaid}, {kWork}, {0}},
        {"LabelsInTheOtherOrder", {kHome, kWork}, {kWork, kHome}, {1, 0}},
        {"NoKindsAtAllGoInOrder", {kUnsaid, kUnsaid}, {kUnsaid, kUnsaid}, {0, 1}},
        // A kind not said takes what is left, in order.
        {"LabelWithoutAKindTakesTheAdrLeft", {kHome, kWork}, {kHome, kUnsaid}, {0, 1}},
        {"AdrWithoutAKindTakesTheLabelLeft", {kHome, kUnsaid}, {kWork, kHome}, {1, 0}},
        {"MoreLabelsThanAdrs", {kWork}, {kHome, kWork, kWork}, {1}},
        {"NoLabel", {kWork, kHome}, {}, {none, none}},
        {"NoAdr", {}, {kWork}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> labelOf;
        // labelOf starts empty each time, and an empty ADR list must leave it empty whatever
        // labels there are.
        PairLabels(c.adrs, c.labels, labelOf);
        EXPECT_EQ(labelOf, c.labelOf) << c.name;
    }
}

// typedFirst says whether the typed LABEL text goes first in the field, and keepOther says whether
// the other text is kept as well. The cases show layout and case alone count as the same words
// ("SameWordsOtherLayout"), and a typed text with no words ("--") never goes first.
TEST(ChooseAddress, KeepsTheFullerFirstAndTheOtherWhenItSaysMore) {
    struct Case {
        const char* name;
        std::string_view fromParts;
        std::string_view asTyped;
        bool typedFirst;
        bool keepOther;
    };
    const Case cases[] = {
        {"Same", "1 rue Haute\r\n75001 Paris", "1 rue Haute\r\n75001 Paris", true, false},
        {"SameWordsOtherLayout", "1 rue Haute\r\n75001 Paris", "1, RUE HAUTE - PARIS 75001", true,
         false},
        {"TypedSaysMore", "1 rue Haute\r\nParis", "M. Martin\r\n1 rue Haute\r\nParis", true, false},
        {"PartsSayMore", "12 St James Sq\r\nSW1 London\r\nUK", "12 St James Sq\r\nLondon", false,
         false},
        {"TypedOnlyNamesTheAddress", "18 rue des Archives\r\n75004 Paris\r\nFrance",
         "BusinessOffice", false, true},
        {"TypedFullerThanTheParts", "Lyon", "Campus Nord, b\xC3\xA2timent C", true, true},
        {"AsFullTypedFirst", "Lyon", "Bureau", true, true},
        {"PartsSayNothing", "", "Bureau 12", true, false},
        {"TypedWithoutAWord", "1 rue Haute", "--", false, false},
    };
    for (const Case& c : cases) {
        const AddressChoice choice = ChooseAddress(c.fromParts, c.asTyped);
        EXPECT_EQ(choice.typedFirst, c.typedFirst) << c.name;
        EXPECT_EQ(choice.keepOther, c.keepOther) << c.name;
    }
}

} // namespace
} // namespace kalepo::vcard
