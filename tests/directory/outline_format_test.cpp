/*
 * Tests the outline text format: ParseOutline turns lines, indented by tabs or spaces, into a
 * tree, and EncodeOutline writes a tree back with tabs and CR LF. Most cases compare the tree's
 * Shape string, where each title is preceded by one dot per level, against an expected string.
 * Other tests check entry counts, the text of the level-jump error, and that any title survives an
 * encode and re-parse.
 */
#include "directory/codepage.h"
#include "directory/directory_error.h"
#include "directory/directory_file.h"
#include "tree_builder.h"

#include <gtest/gtest.h>

namespace kalepo {
namespace {

using testing::Shape;

// The name becomes the test's name; shape is the expected Shape output, so "A .B" means B is a
// child of A.
struct ParseCase {
    std::string name;
    std::string text;
    std::string shape;
};

class ParseOutlineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseOutlineTest, BuildsTheTreeFromTheLines) {
    EXPECT_EQ(Shape(ParseOutline(GetParam().text)), GetParam().shape);
}

// CR LF, a lone LF and a lone CR each end one line, but LF then CR is two line ends, so "A\n\rB"
// holds an empty node. The explicit length 6 keeps the zero byte, where parsing stops before C.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseOutlineTest,
    ::testing::Values(ParseCase{"CrLf", "A\r\n\tB\r\n\t\tC\r\nD\r\n", "A .B ..C D"},
                      ParseCase{"LfOnlyAndNoLastLineEnd", "A\n\tB\n\t\tC\nD", "A .B ..C D"},
                      ParseCase{"CrOnly", "A\r\tB\rC\r", "A .B C"},
                      ParseCase{"LfCrIsTwoLineEnds", "A\n\rB", "A  B"},
                      ParseCase{"SpaceCountsAsTab", "A\n B\n \tC", "A .B ..C"},
                      ParseCase{"FirstLineIsTopLevel", "\tA\n\tB", "A .B"},
                      ParseCase{"EmptyLinesAreNodes", "A\r\n\r\nB\r\n", "A  B"},
                      ParseCase{"ZeroByteEndsTheText", std::string("A\nB\0\nC", 6), "A B"},
                      ParseCase{"BackUpSeveralLevels", "A\n\tB\n\t\tC\n\tD\nE", "A .B ..C .D E"},
                      ParseCase{"TrailingSpacesKept", "A  \r\n", "A  "},
                      ParseCase{"EmptyText", "", ""}, ParseCase{"OnlyALineEnd", "\r\n", ""}),
    [](const auto& info) { return info.param.name; });

TEST(ParseOutline, OnlyALineEndMakesOneEmptyNode) {
    EXPECT_EQ(ParseOutline("\r\n").EntryCount(), 1u);
    // "\r\n" is one line end and one empty node; "\n\r" is two line ends and two nodes.
    EXPECT_EQ(ParseOutline("\n\r").EntryCount(), 2u);
}

TEST(ParseOutline, LevelJumpStopsWithTheLevelAndTitle) {
    try {
        // B is two levels below A, a jump of more than one level, so the error names level 2.
        ParseOutline("A\r\n\t\tB\r\n");
        FAIL() << "no error";
    } catch (const DirectoryError& e) {
        EXPECT_STREQ(e.what(), "Niveau incorrect (2) pour l'élément \"B\"");
        // Ends with a double quote, whose code is below the full stop's: no full stop added.
        EXPECT_EQ(ErrorDisplayText(e.what()), e.what());
    }
}

TEST(ParseOutline, LevelJumpTitleIsShownFromTheCodePage) {
    try {
        // The title's byte 0xE9 is converted from the code page for the message, so the expected
        // text shows "Café".
        ParseOutline("A\n\t\t\tCaf\xE9");
        FAIL() << "no error";
    } catch (const DirectoryError& e) {
        EXPECT_STREQ(e.what(), "Niveau incorrect (3) pour l'élément \"Café\"");
    }
}

TEST(EncodeOutline, WritesTabsTitleAndCrLf) {
    const DirectoryTree tree = ParseOutline("Amis\n\tPaul\n\tMarie\n\t\tBureau\nTravail");
    EXPECT_EQ(EncodeOutline(tree), "Amis\r\n\tPaul\r\n\tMarie\r\n\t\tBureau\r\nTravail\r\n");
    EXPECT_EQ(EncodeOutline(DirectoryTree()), "");
}

TEST(EncodeOutline, ASpaceLevelIsWrittenBackAsATab) {
    EXPECT_EQ(EncodeOutline(ParseOutline("A\r\n B\r\n")), "A\r\n\tB\r\n");
}

TEST(EncodeOutline, NoTitleCanChangeTheShapeReadBack) {
    // Titles with leading whitespace, a CR LF, a zero byte or a lone LF must not split lines or
    // shift levels when read back, and a second encode must give the same text.
    DirectoryTree tree;
    DirectoryNode* a = tree.AddChildEntry(nullptr, "  \tIndenté", nullptr);
    tree.AddChildEntry(a, "deux\r\nlignes", nullptr);
    // The explicit length keeps the zero byte and the bytes after it in the title.
    tree.AddChildEntry(a, std::string_view("zéro\0octet", 11), nullptr);
    tree.AddChildEntry(nullptr, "\n", nullptr);
    const std::string text = EncodeOutline(tree);
    const DirectoryTree back = ParseOutline(text);
    EXPECT_EQ(Shape(back), Shape(tree));
    EXPECT_EQ(EncodeOutline(back), text);
}

} // namespace
} // namespace kalepo
