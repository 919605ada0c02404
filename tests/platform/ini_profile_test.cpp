/*
 * Exercises IniProfile on real files in a fresh temporary folder per test. Reading covers sections
 * and keys matched without regard to case, decimal and "0x"/"$" hex numbers, defaults, trimming,
 * quotes and single-byte code page text. Writing must change only the key written, keep everything
 * else byte for byte with CRLF line ends, and stay in the code page until a value does not fit,
 * then turn the file to UTF-8. A failing write must return false and leave the folder as it was,
 * and a path that is not a regular file must read as missing. An IniChanges batch must leave the
 * same bytes as the same keys written one by one.
 */
#include "platform/ini_profile.h"

#include "other_user.h"
#include "tests/support/odd_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include <optional>
#include <vector>

namespace kalepo {
namespace {

using testing_support::AsOtherUser;
using testing_support::SetMode;

// An unreadable file gives a marker that no expected content matches, instead of an empty array
// that an empty file would also give.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Checks that every byte was written, so a short write cannot pass as a test's starting file.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// ---- Reading ----

struct ReadCase {
    const char* name;
    // Raw bytes, so the cases can hold non-UTF-8 code page text.
    std::optional<QByteArray> file; // nothing: no file at all
    QString section;
    QString key;
    // The default given to readString is "(absent)".
    QString text; // readString with the default "(absent)"
    // The default given to readInt is 99.
    int number;   // readInt with the default 99
};

// Names the case in test names and failure messages.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class IniRead : public ::testing::TestWithParam<ReadCase> {};

// The file is written only when the case has one. The same key is read both as text and as a
// number, so each case fixes both results.
TEST_P(IniRead, ReadsTextAndNumber) {
    const ReadCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kalepo.ini"));
    if (c.file)
        WriteAll(path, *c.file);
    const IniProfile ini(path);
    EXPECT_EQ(ini.readString(c.section, c.key, QStringLiteral("(absent)")), c.text);
    EXPECT_EQ(ini.readInt(c.section, c.key, 99), c.number);
}

// Used in the cases as the text expected when the key is not found.
const QString kAbsent = QStringLiteral("(absent)");

// "0x64" and "$64" read as 100 and "0X1f" as 31. Text that is not wholly a number reads as 0, not
// as the default. 2147483648 is out of range and reads as 0, while $FFFFFFFF reads as -1. The
// smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int. Only a
// missing key, section or file gives the defaults. For a key given twice, the first one counts.
INSTANTIATE_TEST_SUITE_P(
    Files, IniRead,
    ::testing::Values(
        ReadCase{"Hex0x", "[Pos]\r\ntop=0x64\r\n", "Pos", "top", "0x64", 100},
        ReadCase{"HexDollarAnyCaseLfOnly", "[pos]\nTOP=$64\n", "POS", "top", "$64", 100},
        ReadCase{"HexUpperX", "[Pos]\r\ntop=0X1f\r\n", "Pos", "top", "0X1f", 31},
        ReadCase{"NotANumber", "[Pos]\r\ntop=abc\r\n", "Pos", "top", "abc", 0},
        ReadCase{"TrailingGarbage", "[Pos]\r\ntop=12abc\r\n", "Pos", "top", "12abc", 0},
        ReadCase{"PrefixWithoutDigits", "[Pos]\r\ntop=0x\r\n", "Pos", "top", "0x", 0},
        ReadCase{"NegativeWithBlanks", "[Pos]\r\n  left  =  -12  \r\n", "Pos", "Left", "-12", -12},
        ReadCase{"PlusSign", "[Pos]\r\nleft=+7\r\n", "Pos", "left", "+7", 7},
        ReadCase{"Smallest", "[Pos]\r\nx=-2147483648\r\n", "Pos", "x", "-2147483648",
                 -2147483647 - 1},
        ReadCase{"TooLarge", "[Pos]\r\nx=2147483648\r\n", "Pos", "x", "2147483648", 0},
        ReadCase{"HexTakesAll32Bits", "[Pos]\r\nx=$FFFFFFFF\r\n", "Pos", "x", "$FFFFFFFF", -1},
        ReadCase{"EmptyValue", "[Com]\r\nPort=\r\n", "Com", "Port", "", 0},
        ReadCase{"MissingKey", "[Pos]\r\ntop=1\r\n", "Pos", "left", kAbsent, 99},
        ReadCase{"MissingSection", "[Com]\r\nleft=1\r\n", "Pos", "left", kAbsent, 99},
        ReadCase{"MissingFile", std::nullopt, "Pos", "left", kAbsent, 99},
        ReadCase{"KeyOfTheNextSectionDoesNotCount", "[Pos]\r\n[Com]\r\ntop=5\r\n", "Pos", "top",
                 kAbsent, 99},
        ReadCase{"FirstOfTwoKeys", "[Pos]\r\ntop=1\r\ntop=2\r\n", "Pos", "top", "1", 1},
        ReadCase{"CommentIsNoKey", "[Pos]\r\n;top=5\r\ntop=6\r\n", "Pos", "top", "6", 6},
        ReadCase{"SectionNameWithSpace", "[Last File]\r\n1=/home/a/b.kxt\r\n", "last file", "1",
                 "/home/a/b.kxt", 0},
        ReadCase{"RawBackslashesAndEquals", "[X]\r\nv=C:\\a\\b=c\r\n", "X", "v", "C:\\a\\b=c", 0},
        ReadCase{"QuotesRemoved", "[User]\r\nPW=\"a b\"\r\n", "User", "PW", "a b", 0},
        ReadCase{"CodePageText",
                 "[Last File]\r\n1=/home/Donn\xE9"
                 "es/\x80.kxt\r\n",
                 "Last File", "1", QString::fromUtf8("/home/Données/€.kxt"), 0}));

// A 3000-character value reads back as its first 2047 characters.
TEST(IniReadLength, LongValueIsCutAt2047Characters) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kalepo.ini"));
    WriteAll(path, "[User]\r\nPW=" + QByteArray(3000, 'a') + "\r\n");
    EXPECT_EQ(IniProfile(path).readString(QStringLiteral("User"), QStringLiteral("PW")),
              QString(2047, QLatin1Char('a')));
}

// ---- Writing ----

struct WriteCase {
    const char* name;
    // Raw bytes, as in ReadCase.
    std::optional<QByteArray> before; // nothing: no file yet
    QString section;
    QString key;
    QString value;
    // The exact bytes the file must hold afterwards.
    QByteArray after;
};

// Names the case in test names and failure messages.
void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

class IniWrite : public ::testing::TestWithParam<WriteCase> {};

// The whole file is compared byte for byte, then the value is read back through the same profile.
TEST_P(IniWrite, ChangesOnlyTheKey) {
    const WriteCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kalepo.ini"));
    if (c.before)
        WriteAll(path, *c.before);
    IniProfile ini(path);
    ASSERT_TRUE(ini.writeString(c.section, c.key, c.value));
    EXPECT_EQ(ReadAll(path), c.after);
    EXPECT_EQ(ini.readString(c.section, c.key), c.value);
}

// A key is replaced in place, keeping its spelling and the blanks around "=", and the whole file
// comes out with CRLF ends ("[pos]\nTop = 5\n" becomes "[pos]\r\nTop = 100\r\n"). A new key goes
// at the end of its section, before the blank line. A new section goes at the end of the file
// after a blank line, and an unterminated last line is ended first.
INSTANTIATE_TEST_SUITE_P(
    Files, IniWrite,
    ::testing::Values(
        WriteCase{"CreatesTheFile", std::nullopt, "Last File", "1", "/home/a/b.kxt",
                  "[Last File]\r\n1=/home/a/b.kxt\r\n"},
        WriteCase{"EmptyFile", "", "Com", "Port", "", "[Com]\r\nPort=\r\n"},
        WriteCase{
            "ReplacesInPlace",
            "; r\xE9glages\r\n[Pos]\r\ntop=1\r\nleft=2\r\nwidth=3\r\n\r\n[Com]\r\nPort=COM1\r\n",
            "POS", "LEFT", "-300",
            "; "
            "r\xE9glages\r\n[Pos]\r\ntop=1\r\nleft=-300\r\nwidth=3\r\n\r\n[Com]\r\nPort=COM1\r\n"},
        WriteCase{"KeepsSpellingAndBlanks", "[pos]\nTop = 5\n", "Pos", "top", "100",
                  "[pos]\r\nTop = 100\r\n"},
        WriteCase{"AddsKeyAtEndOfSection", "[Pos]\r\ntop=1\r\n\r\n[Com]\r\nPort=\r\n", "Pos",
                  "left", "2", "[Pos]\r\ntop=1\r\nleft=2\r\n\r\n[Com]\r\nPort=\r\n"},
        WriteCase{"AddsSectionAtEnd", "[Pos]\r\ntop=1", "Com", "Port", "NUM",
                  "[Pos]\r\ntop=1\r\n\r\n[Com]\r\nPort=NUM\r\n"},
        WriteCase{"RawValue", std::nullopt, "Last File", "1", "C:\\a\\b=c",
                  "[Last File]\r\n1=C:\\a\\b=c\r\n"},
        WriteCase{"CodePageText", std::nullopt, "Last File", "1",
                  QString::fromUtf8("/home/Données/€.kxt"),
                  "[Last File]\r\n1=/home/Donn\xE9"
                  "es/\x80.kxt\r\n"}));

TEST(IniWriteNumber, WritesDecimalWithMinus) {
    QTemporaryDir dir;
    IniProfile ini(dir.filePath(QStringLiteral("kalepo.ini")));
    // Keys are added in the order they are written, and numbers are written in decimal with a
    // leading minus.
    ASSERT_TRUE(ini.writeInt(QStringLiteral("Pos"), QStringLiteral("left"), -100));
    ASSERT_TRUE(ini.writeInt(QStringLiteral("Pos"), QStringLiteral("top"), 2000));
    EXPECT_EQ(ReadAll(ini.path()), "[Pos]\r\nleft=-100\r\ntop=2000\r\n");
}

TEST(IniWritePermissions, KeepsTheFilesPermissions) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kalepo.ini"));
    WriteAll(path, "[Pos]\r\ntop=1\r\n");
    // The mode 0640 set before the write must be the file's mode after it.
    ASSERT_TRUE(SetMode(path, 0640));
    ASSERT_TRUE(IniProfile(path).writeInt(QStringLiteral("Pos"), QStringLiteral("top"), 2));
    EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                            QFile::WriteUser | QFile::ReadGroup);
}

// ---- Failing writes leave the file as it was ----

enum class Obstacle { ReadOnlyFile, ReadOnlyFolderReadOnlyFile, ReadOnlyFolderNoFile, LineBreak };

struct FailCase {
    const char* name;
    Obstacle obstacle;
};

// Names the case in test names and failure messages.
void PrintTo(const FailCase& c, std::ostream* out) {
    *out << c.name;
}

class IniWriteFailure : public ::testing::TestWithParam<FailCase> {};

// Builds each obstacle from file and folder modes: 0444 or 0666 for the file, 0555 or 0777 for the
// folder. LineBreak keeps both writable but gives a value with a line break, which would add a
// line "b=c" to the file.
TEST_P(IniWriteFailure, ReturnsFalseAndLeavesTheFile) {
    const Obstacle obstacle = GetParam().obstacle;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kalepo.ini"));
    const QByteArray before = "[Pos]\r\ntop=1\r\n";
    const bool withFile = obstacle != Obstacle::ReadOnlyFolderNoFile;
    if (withFile) {
        WriteAll(path, before);
        const bool fileReadOnly =
            obstacle == Obstacle::ReadOnlyFile || obstacle == Obstacle::ReadOnlyFolderReadOnlyFile;
        ASSERT_TRUE(SetMode(path, fileReadOnly ? 0444 : 0666));
    }
    const bool folderReadOnly = obstacle == Obstacle::ReadOnlyFolderReadOnlyFile ||
                                obstacle == Obstacle::ReadOnlyFolderNoFile;
    ASSERT_TRUE(SetMode(dir.path(), folderReadOnly ? 0555 : 0777));

    QString value = QStringLiteral("2");
    if (obstacle == Obstacle::LineBreak)
        value = QStringLiteral("a\nb=c");
    bool written = true;
    {
        // For the life of this scope the write runs as another user, so the permission bits for
        // others decide what can be written.
        AsOtherUser nobody;
        written = IniProfile(path).writeString(QStringLiteral("Pos"), QStringLiteral("top"), value);
    }
    // The folder is made writable again before the checks, so the temporary folder can still be
    // removed when a check fails.
    ASSERT_TRUE(SetMode(dir.path(), 0700));

    EXPECT_FALSE(written);
    const QStringList expectedFiles =
        withFile ? QStringList{QStringLiteral("kalepo.ini")} : QStringList{};
    // With QDir::Hidden, a hidden file left beside the settings file would make the listing
    // differ.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), expectedFiles);
    if (withFile) {
        EXPECT_EQ(ReadAll(path), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, IniWriteFailure,
    ::testing::Values(FailCase{"ReadOnlyFile", Obstacle::ReadOnlyFile},
                      FailCase{"ReadOnlyFolderReadOnlyFile", Obstacle::ReadOnlyFolderReadOnlyFile},
                      FailCase{"ReadOnlyFolderNoFile", Obstacle::ReadOnlyFolderNoFile},
                      FailCase{"LineBreak", Obstacle::LineBreak}));

// A settings file put by an administrator in a folder the user cannot write to: no new file can
// be made beside it, so it is written in place.
TEST(IniWriteInPlace, AWritableFileInAReadOnlyFolderIsWrittenInPlace) {
    // The file is writable by others but its folder is not. Both writes must succeed on the file
    // itself: the first replaces a key, the second adds a section. No other file may appear.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kalepo.ini"));
    WriteAll(path, "; installé\r\n[Pos]\r\ntop=1\r\n");
    ASSERT_TRUE(SetMode(path, 0666));
    ASSERT_TRUE(SetMode(dir.path(), 0555));
    bool written = false;
    {
        AsOtherUser nobody;
        IniProfile ini(path);
        written = ini.writeInt(QStringLiteral("Pos"), QStringLiteral("top"), 250) &&
                  ini.writeString(QStringLiteral("Last File"), QStringLiteral("1"),
                                  QStringLiteral("/home/a/amis.kxt"));
    }
    ASSERT_TRUE(SetMode(dir.path(), 0700));
    EXPECT_TRUE(written);
    EXPECT_EQ(ReadAll(path), "; installé\r\n[Pos]\r\ntop=250\r\n"
                             "\r\n[Last File]\r\n1=/home/a/amis.kxt\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("kalepo.ini")});
}

// Something other than a regular file at the settings file's path reads as no file, at once, and
// is never written through.
struct NotAFileCase {
    const char* name;
    // Puts something other than a regular file at the path.
    std::function<void(const QString& path)> make;
};

void PrintTo(const NotAFileCase& c, std::ostream* out) {
    *out << c.name;
}

class IniNotAFile : public ::testing::TestWithParam<NotAFileCase> {};

// The reads and the write run inside EndsWithoutWaitingOn, whose result is taken as whether the
// block finished without waiting on the path. The folder's contents before and after must match,
// so nothing was written through the path.
TEST_P(IniNotAFile, ReadsAsMissingAndIsNotWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kalepo.ini"));
    GetParam().make(path);
    const auto before = testing::FolderContents(dir.path().toStdString());
    QString text;
    int number = 0;
    bool written = true;
    const bool ended = testing::EndsWithoutWaitingOn({path.toStdString()}, [&] {
        IniProfile ini(path);
        text = ini.readString(QStringLiteral("Last File"), QStringLiteral("1"),
                              QStringLiteral("(absent)"));
        number = ini.readInt(QStringLiteral("Pos"), QStringLiteral("top"), 99);
        written = ini.writeInt(QStringLiteral("Pos"), QStringLiteral("top"), 5);
    });
    EXPECT_TRUE(ended) << "waited on a named pipe";
    EXPECT_EQ(text, QStringLiteral("(absent)"));
    EXPECT_EQ(number, 99);
    EXPECT_FALSE(written);
    EXPECT_EQ(testing::FolderContents(dir.path().toStdString()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniNotAFile,
    ::testing::Values(
        NotAFileCase{"NamedPipe", [](const QString& p) { testing::MakeFifo(p.toStdString()); }},
        NotAFileCase{"LinkToAnEndlessDevice",
                     [](const QString& p) { QFile::link(QStringLiteral("/dev/zero"), p); }},
        NotAFileCase{"LinkToANamedPipe",
                     [](const QString& p) {
                         // The pipe is made beside the path under a ".tube" name, and the path
                         // becomes a link to it.
                         testing::MakeFifo(p.toStdString() + ".tube");
                         QFile::link(p + QStringLiteral(".tube"), p);
                     }},
        NotAFileCase{"Folder", [](const QString& p) { QDir().mkdir(p); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniEncoding, AFileOnceUtf8StaysUtf8) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kalepo.ini"));
    // The starting file holds UTF-8 text with an accent.
    WriteAll(path, QString::fromUtf8("; réglages\r\n").toUtf8());
    ASSERT_TRUE(IniProfile(path).writeInt(QStringLiteral("Pos"), QStringLiteral("top"), 4));
    // A file already in UTF-8 gets the new section in UTF-8 too, after a blank line.
    EXPECT_EQ(ReadAll(path), QString::fromUtf8("; réglages\r\n\r\n[Pos]\r\ntop=4\r\n").toUtf8());
}

} // namespace
} // namespace kalepo

namespace kalepo {
namespace {

TEST(IniEncoding, StaysInTheCodePageWhileEverythingFits) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kalepo.ini"));
    // The starting file is in the single-byte code page.
    WriteAll(path, "; r\xE9glages\r\n");
    ASSERT_TRUE(IniProfile(path).writeString(QStringLiteral("Last File"), QStringLiteral("1"),
                                             QString::fromUtf8("/home/andré/amis.kxt")));
    // The accented value fits the code page, so it is written as a single byte like the comment
    // before it.
    EXPECT_EQ(ReadAll(path), "; r\xE9glages\r\n\r\n[Last File]\r\n1=/home/andr\xE9/amis.kxt\r\n");
}

TEST(IniEncoding, AValueBeyondTheCodePageMakesTheFileUtf8AndReadsBack) {
    // A path in another script must not keep the program from saving its settings.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kalepo.ini"));
    WriteAll(path, "; r\xE9glages\r\n");
    // This value has characters outside the code page.
    const QString far = QString::fromUtf8("/home/日本/a.kxt");
    IniProfile ini(path);
    ASSERT_TRUE(ini.writeString(QStringLiteral("Last File"), QStringLiteral("1"), far));
    EXPECT_EQ(ini.readString(QStringLiteral("Last File"), QStringLiteral("1")), far);
    // The whole file is rewritten in UTF-8, including the earlier comment's accent, and the value
    // reads back unchanged.
    EXPECT_EQ(ReadAll(path), QString::fromUtf8("; réglages\r\n\r\n[Last File]\r\n1=").toUtf8() +
                                 far.toUtf8() + "\r\n");
}

} // namespace
} // namespace kalepo

// ---- Several keys in one write ----

namespace kalepo {
namespace {

struct BatchCase {
    const char* name;
    std::optional<QByteArray> before; // nothing: no file yet
    // Section, key and value for each write, in order.
    std::vector<IniChanges::Entry> keys;
};

// Names the case in test names and failure messages.
void PrintTo(const BatchCase& c, std::ostream* out) {
    *out << c.name;
}

class IniBatch : public ::testing::TestWithParam<BatchCase> {};

// A batch must leave the very bytes that the same keys written one by one leave, so that moving
// a caller to a batch changes nothing a reader of the file can see.
TEST_P(IniBatch, GivesTheFileOfTheKeyByKeyWrites) {
    // The same starting bytes go into two files. One gets the keys one by one, the other gets them
    // in one batch.
    const BatchCase& c = GetParam();
    QTemporaryDir dir;
    const QString oneByOne = dir.filePath(QStringLiteral("one-by-one.ini"));
    const QString batched = dir.filePath(QStringLiteral("batched.ini"));
    if (c.before) {
        WriteAll(oneByOne, *c.before);
        WriteAll(batched, *c.before);
    }
    IniProfile single(oneByOne);
    IniChanges changes;
    // Both files receive the same keys in the same order.
    for (const auto& [section, key, value] : c.keys) {
        ASSERT_TRUE(single.writeString(section, key, value));
        changes.setString(section, key, value);
    }
    // The batch is written in a single call.
    ASSERT_TRUE(IniProfile(batched).write(changes));
    EXPECT_EQ(ReadAll(batched), ReadAll(oneByOne));
}

using Keys = std::vector<IniChanges::Entry>;

// The keys the window writes when it closes.
const Keys kCloseKeys = {{"Last File", "1", "/home/a/annuaire.kxt"},
                         {"Com", "Port", "COM2"},
                         {"Pos", "top", "120"},
                         {"Pos", "left", "-8"},
                         {"Pos", "width", "1040"},
                         {"Pos", "height", "780"}};

INSTANTIATE_TEST_SUITE_P(
    Files, IniBatch,
    ::testing::Values(
        BatchCase{"NoFile", std::nullopt, kCloseKeys}, BatchCase{"EmptyFile", "", kCloseKeys},
        BatchCase{"KeysReplacedInPlaceAmongOthers",
                  "; r\xE9glages\r\n[pos]\nTop = 5\nleft=1\n\n[Com]\r\nPort=COM1\r\n"
                  "[User]\r\nPW=x\r\n",
                  kCloseKeys},
        BatchCase{"SectionWithoutLineEnd", "[Pos]\r\ntop=1", kCloseKeys},
        BatchCase{"OneKeyTwice", "[Pos]\r\ntop=1\r\n",
                  {{"Pos", "top", "2"}, {"Com", "Port", ""}, {"POS", "TOP", "3"}}},
        // The first key makes the file UTF-8; the key that replaces it fits the code page again,
        // and the accent written meanwhile must come out as the key-by-key writes leave it.
        BatchCase{"Utf8ForAMoment",
                  "[Last File]\r\n1=/a\r\n",
                  {{"Last File", "1", QString::fromUtf8("/home/日本/a.kxt")},
                   {"Com", "Port", QString::fromUtf8("é")},
                   {"Last File", "1", "/b"}}},
        BatchCase{"Utf8Kept", QString::fromUtf8("; réglages\r\n").toUtf8(), kCloseKeys}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniBatchFailure, OneKeyThatCannotBeWrittenWritesNone) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kalepo.ini"));
    const QByteArray before = "[Pos]\r\ntop=1\r\n";
    WriteAll(path, before);
    IniChanges changes;
    // setInt returns the changes, so setString can be chained after it. The second key holds a
    // line break, which cannot be written.
    changes.setInt(QStringLiteral("Pos"), QStringLiteral("top"), 2)
        .setString(QStringLiteral("Last File"), QStringLiteral("1"), QStringLiteral("a\nb=c"));
    // The whole batch fails, and the first key's change is not left in the file either.
    EXPECT_FALSE(IniProfile(path).write(changes));
    EXPECT_EQ(ReadAll(path), before);
}

} // namespace
} // namespace kalepo
