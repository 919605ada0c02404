/*
 * Checks EntryRecord's byte layout and the conversions between EntryFields texts and the
 * fixed-size record. StoreFields writes each text into a length-prefixed field, cutting it to that
 * field's capacity, and ShowRecord reads the fields back, rewriting the memo fields' line ends.
 * The last case shows that storing what was shown can change the stored bytes.
 */
#include "directory/entry_fields.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kalepo {
namespace {

TEST(EntryRecordLayout, FieldsLieAtTheirFileOffsets) {
    EntryRecord r{};
    StoreFields(r, {"1", "2", "3", "4", "m", "w", "a", "n"});
    const auto* bytes = reinterpret_cast<const unsigned char*>(&r);
    const std::pair<std::size_t, char> expected[] = {
        {0, '1'}, {31, '2'}, {62, '3'}, {93, '4'}, {124, 'm'}, {185, 'w'}, {246, 'a'}, {502, 'n'}};
    for (const auto& [offset, c] : expected) {
        EXPECT_EQ(bytes[offset], 1) << "length byte at " << offset;
        EXPECT_EQ(bytes[offset + 1], static_cast<unsigned char>(c)) << "text at " << offset;
    }
}

TEST(StoreFields, CutsEachTextToItsCapacity) {
    EntryRecord r{};
    EntryFields f;
    f.TelPrive = std::string(35, '7');
    f.Mail = std::string(70, 'm');
    // The notes field holds 255 bytes, so 254 x then CR fill it and the LF is dropped.
    f.Notes = std::string(254, 'x') + "\r\n"; // the cut falls between CR and LF
    StoreFields(r, f);
    EXPECT_EQ(r.TelPrive.text(), std::string(30, '7'));
    EXPECT_EQ(r.Mail.text(), std::string(60, 'm'));
    EXPECT_EQ(r.Notes.text(), std::string(254, 'x') + "\r");
    // A field given no text keeps length 0.
    EXPECT_EQ(r.TelPro.length, 0);
}

TEST(StoreFields, MemoLinesAreStoredWithCrLfAndNoFinalLineEnd) {
    EntryRecord r{};
    EntryFields f;
    f.Adresse = "x\r\ny";
    StoreFields(r, f);
    EXPECT_EQ(r.Adresse.length, 4);
    EXPECT_EQ(std::memcmp(r.Adresse.chars, "x\r\ny", 4), 0);
}

// Only the length and the leading bytes are rewritten: storing ab over 123456 leaves 3456 in the
// buffer past the new length.
TEST(StoreFields, LeavesBytesBeyondTheNewLengthAsTheyWere) {
    EntryRecord r{};
    StoreFields(r, {"123456", "", "", "", "", "", "", ""});
    StoreFields(r, {"ab", "", "", "", "", "", "", ""});
    EXPECT_EQ(r.TelPrive.text(), "ab");
    EXPECT_EQ(std::string(r.TelPrive.chars + 2, 4), "3456");
}

struct MemoCase {
    const char* stored;
    const char* shown;
};

class ShowRecordMemo : public ::testing::TestWithParam<MemoCase> {};

TEST_P(ShowRecordMemo, ShowsTheStoredTextWithCrLfLineEnds) {
    EntryRecord r{};
    EntryFields f;
    f.Notes = GetParam().stored;
    f.Adresse = GetParam().stored;
    StoreFields(r, f);
    const EntryFields shown = ShowRecord(r);
    EXPECT_EQ(shown.Notes, GetParam().shown);
    EXPECT_EQ(shown.Adresse, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShowRecordMemo,
    ::testing::Values(MemoCase{"  \r\n \t\r\n", ""},          // only blanks: empty memo
                      MemoCase{"a\nb", "a\r\nb"},             // LF alone becomes CR LF
                      MemoCase{"a\rb\r\n", "a\r\nb\r\n"},     // CR alone too; CR LF stays
                      MemoCase{"a\n\rb", "a\r\n\r\nb"},       // LF CR is two line ends
                      MemoCase{" indented ", " indented "})); // shown whole, not trimmed

TEST(ShowRecord, SingleLineFieldsUnchanged) {
    EntryRecord r{};
    StoreFields(r, {" 01 02 ", "b", "c", "d", "e@x.fr", "w", "", ""});
    const EntryFields f = ShowRecord(r);
    EXPECT_EQ(f.TelPrive, " 01 02 ");
    EXPECT_EQ(f.Mail, "e@x.fr");
}

// ShowRecord turns the stored lone LF into CR LF, so saving the shown text stores one byte more
// than before: 3 bytes become 4.
TEST(ShowRecord, NotesShownAndSavedUnchangedGrowByTheAddedCr) {
    EntryRecord r{};
    r.Notes.assign("a\nb");
    const EntryFields shown = ShowRecord(r);
    StoreFields(r, shown);
    EXPECT_EQ(r.Notes.text(), "a\r\nb");
}

} // namespace
} // namespace kalepo
