// The lines of "Sélection" and "Tout" and the clipboard text, as plain functions.

#include "output/clipboard_text.h"
#include "output/print_lines.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace kalepo {

// Prints a QString as UTF-8 in quotes for gtest messages.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Pulls lines until nextLine returns an empty optional.
QStringList Drain(PrintSource& source) {
    QStringList lines;
    while (const std::optional<QString> line = source.nextLine())
        lines += *line;
    return lines;
}

// Each memo is a single empty screen line, as an empty memo shows.
ShownEntry Amis() {
    return {.title = QStringLiteral("Amis"),
            .addressScreenLines = {QString()},
            .notesScreenLines = {QString()}};
}

// ---- "Sélection" ----

struct SelectionCase {
    // Also used as the name of the generated test.
    const char* name;
    ShownEntry entry;
    QStringList lines;
};

class SelectionLines : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(SelectionLines, AreTheTextsOnScreenUnderTheirLabels) {
    EXPECT_EQ(SelectionPrintLines(GetParam().entry), GetParam().lines);
}

// Values with leading and trailing spaces, so each output can show which spaces it keeps.
ShownEntry WithFields() {
    ShownEntry entry = Amis();
    entry.title = QStringLiteral("Dupont  ");
    entry.telPrive = QStringLiteral("01 23 45  ");
    entry.telPro = QStringLiteral("  02 99");
    entry.telFax = QStringLiteral("03");
    entry.telMobile = QStringLiteral("06");
    entry.mail = QStringLiteral("d@exemple.fr");
    entry.web = QStringLiteral("exemple.fr");
    return entry;
}

// Sets the memos as the lines they show on screen, which is what the printed selection uses.
ShownEntry WithScreenLines(QStringList address, QStringList notes) {
    ShownEntry entry = Amis();
    entry.addressScreenLines = std::move(address);
    entry.notesScreenLines = std::move(notes);
    return entry;
}

// Starts with an empty line, and each field label ends in ": " even when the field is empty.
// "Adresse :" has no trailing space, and the address lines follow it.
const QStringList kAmisHead{
    QString(),
    QStringLiteral("Item : Amis"),
    QStringLiteral("Tel privé : "),
    QStringLiteral("Tel pro : "),
    QStringLiteral("Tel fax : "),
    QStringLiteral("Tel mobile : "),
    QStringLiteral("Mail : "),
    QStringLiteral("Web : "),
    QStringLiteral("Adresse :"),
};

// A memo's last screen line is left out only when it is empty, and one empty line ends the block.
// For example, notes "a","","","" drop the final "" and gain a closing one, giving "a","","","".
// Notes "","b" keep "b" and gain the closing "".
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionLines,
    ::testing::Values(
        SelectionCase{"EmptyFieldsGiveTheirLabelsAloneAndEmptyMemosNoLine", Amis(),
                      kAmisHead + QStringList{QStringLiteral("Notes :"), QString()}},
        SelectionCase{"ValuesArePrintedWholeWithTheirSpaces", WithFields(),
                      QStringList{
                          QString(),
                          QStringLiteral("Item : Dupont  "),
                          QStringLiteral("Tel privé : 01 23 45  "),
                          QStringLiteral("Tel pro :   02 99"),
                          QStringLiteral("Tel fax : 03"),
                          QStringLiteral("Tel mobile : 06"),
                          QStringLiteral("Mail : d@exemple.fr"),
                          QStringLiteral("Web : exemple.fr"),
                          QStringLiteral("Adresse :"),
                          QStringLiteral("Notes :"),
                          QString(),
                      }},
        SelectionCase{"AWrappedAddressPrintsEveryScreenLine",
                      WithScreenLines({QStringLiteral("12 rue des "), QStringLiteral("Lilas, "),
                                       QStringLiteral("Lyon")},
                                      {QString()}),
                      kAmisHead + QStringList{QStringLiteral("12 rue des "),
                                              QStringLiteral("Lilas, "), QStringLiteral("Lyon"),
                                              QStringLiteral("Notes :"), QString()}},
        SelectionCase{"OnlyTheFinalEmptyLineOfNotesIsLeftOut",
                      WithScreenLines({QStringLiteral("1 rue"), QString()},
                                      {QStringLiteral("a"), QString(), QString(), QString()}),
                      kAmisHead + QStringList{QStringLiteral("1 rue"), QStringLiteral("Notes :"),
                                              QStringLiteral("a"), QString(), QString(),
                                              QString()}},
        SelectionCase{"AMemoEndingInTextKeepsItsLastLine",
                      WithScreenLines({QStringLiteral("1 rue"), QStringLiteral("Lyon")},
                                      {QString(), QStringLiteral("b")}),
                      kAmisHead + QStringList{QStringLiteral("1 rue"), QStringLiteral("Lyon"),
                                              QStringLiteral("Notes :"), QString(),
                                              QStringLiteral("b"), QString()}}),
    [](const auto& info) { return std::string(info.param.name); });

// total is the number of lines, and done counts the lines handed out. Once the list is exhausted,
// nextLine returns nullopt and done stays at 2.
TEST(SelectionSource, HandsOutTheLinesInOrderWithItsProgress) {
    LineListSource source({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(source.total(), 2u);
    EXPECT_EQ(source.nextLine(), QStringLiteral("a"));
    EXPECT_EQ(source.done(), 1u);
    EXPECT_EQ(source.nextLine(), QStringLiteral("b"));
    EXPECT_EQ(source.nextLine(), std::nullopt);
    EXPECT_EQ(source.done(), 2u);
}

// ---- "Tout" ----

std::unique_ptr<EntryRecord> Record(std::string_view telPrive, std::string_view web = {}) {
    // Every record has an address and notes, so the blocks can show that "Tout" leaves them out.
    auto record = std::make_unique<EntryRecord>();
    record->TelPrive.assign(telPrive);
    record->Web.assign(web);
    record->Adresse.assign("1 rue");
    record->Notes.assign("notes");
    return record;
}

// The nine lines of one node in "Tout": an empty line, "Item :<index> : " with the title, six
// fields, and a closing empty line.
QStringList Block(int index, const QString& title, const QString& telPrive,
                  const QString& web = {}) {
    return {QString(),
            QStringLiteral("Item :%1 : ").arg(index) + title,
            QStringLiteral("Tel privé : ") + telPrive,
            QStringLiteral("Tel pro : "),
            QStringLiteral("Tel fax : "),
            QStringLiteral("Tel mobile : "),
            QStringLiteral("Mail : "),
            QStringLiteral("Web : ") + web,
            QString()};
}

// The tree is Famille(Anne,Paul),Travail. The indices 0 to 3 run in absolute order across levels,
// so the children of Famille get 1 and 2.
TEST(AllEntriesLines, ChildrenPrintWithTheirAbsoluteIndexAndNoAddressOrNotes) {
    DirectoryTree tree;
    DirectoryNode* top = tree.AddChildEntry(nullptr, "Famille", Record("01"));
    tree.AddChildEntry(top, "Anne", Record("02  ", "anne.fr"));
    tree.AddChildEntry(top, "Paul", Record(""));
    // This byte string must come out as the QString of the expected block.
    tree.AddSiblingEntry(top, "Travail", Record("\xe9t\xe9"));
    DirectorySource source(tree);
    // total counts nodes, not lines: 4 nodes give 36 lines.
    EXPECT_EQ(source.total(), 4u);
    EXPECT_EQ(Drain(source), Block(0, QStringLiteral("Famille"), QStringLiteral("01")) +
                                 Block(1, QStringLiteral("Anne"), QStringLiteral("02  "),
                                       QStringLiteral("anne.fr")) +
                                 Block(2, QStringLiteral("Paul"), QString()) +
                                 Block(3, QStringLiteral("Travail"), QStringLiteral("été")));
    EXPECT_EQ(source.done(), 4u);
}

TEST(AllEntriesLines, AnEmptyDirectoryHasNone) {
    DirectoryTree tree;
    DirectorySource source(tree);
    EXPECT_EQ(source.nextLine(), std::nullopt);
    EXPECT_EQ(source.total(), 0u);
}

TEST(AllEntriesLines, ANodeCountsAsDoneOnceItsNineLinesAreOut) {
    DirectoryTree tree;
    tree.AddChildEntry(nullptr, "A", Record(""));
    tree.AddChildEntry(nullptr, "B", Record(""));
    DirectorySource source(tree);
    for (int i = 0; i < 8; ++i)
        source.nextLine();
    EXPECT_EQ(source.done(), 0u);
    // The ninth line closes A's block, so done moves from 0 to 1.
    source.nextLine();
    EXPECT_EQ(source.done(), 1u);
}

// ---- Clipboard ----

struct ClipboardCase {
    const char* name;
    ShownEntry entry;
    QString text;
};

// Each case holds the expected clipboard text for one entry.
class ClipboardTextOf : public ::testing::TestWithParam<ClipboardCase> {};

TEST_P(ClipboardTextOf, IsTheLabelledTextWithCrLf) {
    EXPECT_EQ(ClipboardText(GetParam().entry), GetParam().text);
}

// Sets the memos' raw text, which is what the clipboard uses, rather than their screen lines.
ShownEntry WithMemos(QString address, QString notes) {
    ShownEntry entry = Amis();
    entry.address = std::move(address);
    entry.notes = std::move(notes);
    return entry;
}

// The labels differ from the printed ones: "Nom :" with no space, and "Tel Fax" and "Tel Mobile"
// in capitals.
const QString kAmisFields = QStringLiteral("Nom :Amis\r\n"
                                           "Tel privé : \r\n"
                                           "Tel pro : \r\n"
                                           "Tel Fax : \r\n"
                                           "Tel Mobile : \r\n"
                                           "Mail : \r\n"
                                           "Web : \r\n");

// Each field is right-trimmed except the title. The address is right-trimmed and followed by one
// CRLF; the notes are right-trimmed with no break after them. For example, notes "a\r\n\r\nb
// \r\n\r\n\r\n" become "a\r\n\r\nb". An address " 1 rue\t\x01\r\n" becomes " 1 rue" and then a
// CRLF.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipboardTextOf,
    ::testing::Values(
        ClipboardCase{"EmptyFieldsEndWithNotesAndABreak", Amis(),
                      kAmisFields + QStringLiteral("Adresse :\r\n\r\nNotes :\r\n")},
        ClipboardCase{"FieldsLoseTrailingSpacesButKeepLeadingOnesAndTheTitleKeepsAll", WithFields(),
                      QStringLiteral("Nom :Dupont  \r\n"
                                     "Tel privé : 01 23 45\r\n"
                                     "Tel pro :   02 99\r\n"
                                     "Tel Fax : 03\r\n"
                                     "Tel Mobile : 06\r\n"
                                     "Mail : d@exemple.fr\r\n"
                                     "Web : exemple.fr\r\n"
                                     "Adresse :\r\n\r\nNotes :\r\n")},
        ClipboardCase{"AnAddressWithAnExtraEnterEndsWithOneBreak",
                      WithMemos(QStringLiteral("1 rue\r\n75000 Paris\r\n"), QString()),
                      kAmisFields + QStringLiteral("Adresse :\r\n1 rue\r\n75000 Paris\r\n"
                                                   "Notes :\r\n")},
        ClipboardCase{"NotesEndingInEmptyLinesEndAtTheirLastVisibleCharacter",
                      WithMemos(QString(), QStringLiteral("a\r\n\r\nb  \r\n\r\n\r\n")),
                      kAmisFields + QStringLiteral("Adresse :\r\n\r\nNotes :\r\na\r\n\r\nb")},
        ClipboardCase{"EveryControlCharacterAtTheEndGoes",
                      WithMemos(QStringLiteral(" 1 rue\t\x01\r\n"), QStringLiteral("x\x1f ")),
                      kAmisFields + QStringLiteral("Adresse :\r\n 1 rue\r\nNotes :\r\nx")}),
    [](const auto& info) { return std::string(info.param.name); });

// Only trailing characters with codes of 32 or less go. U+00A0 (160) and leading spaces stay, and
// a string made only of such characters becomes empty.
TEST(RightTrimmed, KeepsWhatIsAboveCode32) {
    EXPECT_EQ(RightTrimmed(QStringLiteral("  a b ")), QStringLiteral("  a b"));
    EXPECT_EQ(RightTrimmed(QStringLiteral("a\u00a0")), QStringLiteral("a\u00a0"));
    EXPECT_EQ(RightTrimmed(QStringLiteral(" \t\r\n")), QString());
}

} // namespace
} // namespace kalepo
