// kalepo-cli driven as a user's script would: through the shell, reading its output and status.

#include "cli/json_dump.h"
#include "directory/directory_file.h"
#include "tests/support/cli_run.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace kalepo {
namespace {

using testing::AsOrdinaryUser;
using testing::FolderContents;
using testing::MakeFifo;
using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

// The memory tests cap the tool's address space, which a tool built with AddressSanitizer
// (which reserves terabytes of it up front) cannot start under.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
// The flag is tested at run time by GTEST_SKIP, so the memory tests are compiled in both builds
// and only skipped under the sanitizer.
constexpr bool kAddressSanitizer = false;
#endif

using testing::CliRun;

// Each test gets two fresh folders: `folder` holds only the directory pair, so FolderContents on
// it shows exactly what a command changed, while `output` takes whatever the tool is told to write
// elsewhere.
class Cli : public ::testing::Test {
protected:
    // `limits` are shell commands run first (a memory cap).
    CliRun cli(const std::string& arguments, const std::string& limits = {}) {
        // The arguments are one string handed to the shell as a script would write it, which is
        // why the tests quote words holding spaces or a plus sign with single quotes.
        return testing::RunCli(KALEPO_CLI, arguments, output, limits);
    }
    // Writes amis.kxt and amis.kxd side by side: the record file holds three records, `first` for
    // the first entry and two zeroed ones after it, matching the three-entry outlines the tests
    // use.
    void writePair(std::string_view outline, const EntryRecord& first) {
        WriteFileBytes(folder.file("amis.kxt"), outline);
        // The record object's own bytes are written, kRecordSize of them, so EntryRecord's layout
        // is taken as one record of the file.
        std::string records(reinterpret_cast<const char*>(&first), kRecordSize);
        records += std::string(kRecordSize * 2, '\0');
        WriteFileBytes(folder.file("amis.kxd"), records);
    }
    TempFolder folder;
    TempFolder output; // the tool's output, apart, so that `folder` holds only the directory
};

// Three lines, one of them a child indented by a tab, give three items: check counts entries at
// every level, not only the top one.
TEST_F(Cli, CheckCountsTheItems) {
    writePair("A\r\n\tB\r\nC\r\n", EntryRecord{});
    const CliRun run = cli("check " + folder.file("amis.kxt"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "3 items\n");
}

// The reading stops at a zero byte as it always has; check says so, and how much it left out,
// so that the damage is seen before a save drops the rest for good.
TEST_F(Cli, CheckTellsAnOutlineThatEndsAtAZeroByte) {
    // The explicit length of 14 keeps the bytes after the zero: A CR LF TAB B CR LF is 7 bytes, so
    // the zero sits at position 7, and the zero plus the six bytes of C CR LF D CR LF make the 7
    // bytes ignored.
    writePair(std::string_view("A\r\n\tB\r\n\0C\r\nD\r\n", 14), EntryRecord{});
    const CliRun run = cli("check " + folder.file("amis.kxt"));
    EXPECT_EQ(run.status, 0);
    // Only A and its child B are counted, and the status stays 0: the cut is reported on standard
    // error alone.
    EXPECT_EQ(run.out, "2 items\n");
    EXPECT_EQ(run.err, "Le texte de " + folder.file("amis.kxt") +
                           " s'arrête à un octet nul (position 7) : 7 octets ignorés\n");
}

TEST_F(Cli, DumpWritesJsonInUtf8WithTextsWhole) {
    EntryRecord first{};
    first.TelPro.assign("01 23");
    first.Notes.assign("ligne \"1\"\r\nligne\\2");
    // The outline's titles are in the program's code page, not UTF-8; the expected JSON holds them
    // re-encoded as UTF-8, and the first entry carries the record `first`.
    writePair("Caf\xE9\r\n\t\x80uro\r\nZ\r\n", first);
    const CliRun run = cli("dump " + folder.file("amis.kxt"));
    EXPECT_EQ(run.status, 0);
    // Builds one entry object: every record field in a fixed order, each key on its own line two
    // spaces deeper than the brace, and `children` either empty, giving [], or a nested list of
    // objects.
    auto node = [](const std::string& indent, const std::string& title, const std::string& pro,
                   const std::string& notes, const std::string& children) {
        const std::string in = indent + "  ";
        return indent + "{\n" + in + "\"title\": \"" + title + "\",\n" + in +
               "\"TelPrive\": \"\",\n" + in + "\"TelPro\": \"" + pro + "\",\n" + in +
               "\"TelFax\": \"\",\n" + in + "\"TelMobile\": \"\",\n" + in + "\"Mail\": \"\",\n" +
               in + "\"Web\": \"\",\n" + in + "\"Adresse\": \"\",\n" + in + "\"Notes\": \"" +
               notes + "\",\n" + in + "\"children\": [" + children + "]\n" + indent + "}";
    };
    // The top level holds two objects; the first's one child is nested four spaces deeper, and its
    // notes show the quotes, CR LF and backslash as JSON escapes.
    const std::string expected = "[\n" +
                                 node("  ", "Café", "01 23", "ligne \\\"1\\\"\\r\\nligne\\\\2",
                                      "\n" + node("      ", "€uro", "", "", "") + "\n    ") +
                                 ",\n" + node("  ", "Z", "", "", "") + "\n]\n";
    EXPECT_EQ(run.out, expected);
}

// What a terminal would take as a command is escaped: control characters, DEL and the C1
// controls that the code page's undefined bytes stand for.
TEST(JsonString, EscapesEveryControlCharacter) {
    EXPECT_EQ(kalepo::JsonString("a\x1B[2J\x07\x7F\xC2\x81\xC2\x9D\xC2\xA0\xE2\x82\xAC"),
              "\"a\\u001b[2J\\u0007\\u007f\\u0081\\u009d\xC2\xA0\xE2\x82\xAC\"");
}

TEST_F(Cli, CopyWritesTheSamePairUnderTheNewName) {
    EntryRecord first{};
    first.Mail.assign("a@b.fr");
    writePair("A\r\n\tB\r\nC\r\n", first);
    // The target has no extension, yet its record file appears as copie.kxd beside it; in the
    // read-only test, copie.kxt likewise gets copie.kxd.
    const CliRun run = cli("copy " + folder.file("amis.kxt") + " " + folder.file("copie"));
    EXPECT_EQ(run.status, 0);
    // Byte-for-byte equality of both files shows the copy writes the outline in the same form it
    // was read, CR LF included.
    EXPECT_EQ(ReadFileBytes(folder.file("copie")), ReadFileBytes(folder.file("amis.kxt")));
    EXPECT_EQ(ReadFileBytes(folder.file("copie.kxd")), ReadFileBytes(folder.file("amis.kxd")));
}

TEST_F(Cli, FailedLoadExitsWithOneAndTheErrorAsTheBoxShowsIt) {
    WriteFileBytes(folder.file("seul.kxt"), "A\r\n");
    // A .kxt with no .kxd beside it fails with status 1 and the very text the window's error box
    // shows.
    const CliRun missingRecords = cli("check " + folder.file("seul.kxt"));
    EXPECT_EQ(missingRecords.status, 1);
    EXPECT_EQ(missingRecords.err, "Fichier introuvable.\n");

    // Two tabs under a top-level entry skip a level; the load refuses it, and dump writes nothing
    // on standard output, so a script gets no partial JSON.
    WriteFileBytes(folder.file("saut.kxt"), "A\r\n\t\tB\r\n");
    const CliRun badLevel = cli("dump " + folder.file("saut.kxt"));
    EXPECT_EQ(badLevel.status, 1);
    EXPECT_EQ(badLevel.out, "");
    EXPECT_EQ(badLevel.err, "Niveau incorrect (2) pour l'élément \"B\"\n");
}

TEST_F(Cli, FailedSaveExitsWithOne) {
    writePair("A\r\n\tB\r\nC\r\n", EntryRecord{});
    // The target's folder does not exist, so creating the file fails; the message names the full
    // target path.
    const std::string target = folder.file("absent/copie.kxt");
    const CliRun run = cli("copy " + folder.file("amis.kxt") + " " + target);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Impossible de créer le fichier " + target + ".\n");
}

TEST_F(Cli, WrongArgumentsExitWithTwoAndTheUsage) {
    // Nothing, a missing operand, too few operands, an unknown command and one operand too many:
    // each is a usage error with status 2, kept apart from the 1 of a failed load or save.
    for (const char* arguments : {"", "check", "copy a.kxt", "effacer a.kxt", "check a b"}) {
        const CliRun run = cli(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.err.rfind("Usage :", 0), 0u) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
    }
}

// Asked for, the usage is the answer, not a mistake: standard output and status 0.
TEST_F(Cli, HelpPrintsTheUsageOnStandardOutput) {
    for (const char* arguments : {"--help", "-h"}) {
        const CliRun run = cli(arguments);
        EXPECT_EQ(run.status, 0) << arguments;
        EXPECT_EQ(run.out.rfind("Usage :", 0), 0u) << arguments;
        EXPECT_NE(run.out.find("kalepo-cli import-vcard"), std::string::npos) << arguments;
        EXPECT_EQ(run.err, "") << arguments;
    }
}

// ---- Odd names and files: each refused with its text, nothing in the folder changed ----

struct OddCase {
    const char* name;
    const char* arguments; // "@" stands for the folder
    // Runs after writePair and before the folder is listed, so what it makes is part of the state
    // that must survive unchanged.
    std::function<void(const TempFolder&)> prepare;
    int status;
    const char* err; // "@" stands for the folder
};

void PrintTo(const OddCase& c, std::ostream* os) {
    *os << c.name;
}

std::string InFolder(std::string text, const TempFolder& folder) {
    // Every @ becomes the folder's path, so one case string can name several files of the folder,
    // as copy's two operands do.
    for (auto at = text.find('@'); at != std::string::npos; at = text.find('@', at))
        text.replace(at, 1, folder.path().string());
    return text;
}

void ReplaceWithFifo(const TempFolder& folder, const char* name) {
    // The file writePair made is removed first so that its name can be taken by a FIFO.
    std::filesystem::remove(folder.file(name));
    MakeFifo(folder.file(name));
}

class CliOdd : public Cli, public ::testing::WithParamInterface<OddCase> {};

TEST_P(CliOdd, RefusesAndChangesNothing) {
    const OddCase& c = GetParam();
    writePair("A\r\n\tB\r\nC\r\n", EntryRecord{});
    c.prepare(folder);
    // The listing is taken after prepare, so a FIFO or link the case made counts as the start;
    // afterwards the folder must be identical, with no half-written copy left.
    const auto before = FolderContents(folder.path().string());
    const CliRun run = cli(InFolder(c.arguments, folder));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, InFolder(c.err, folder));
    EXPECT_EQ(FolderContents(folder.path().string()), before);
}

// For the cases whose files stay as writePair leaves them.
void Nothing(const TempFolder&) {}

// A .kxd name is refused as source or target, and FIFOs or a link to an endless device are refused
// with an open or access error; each must end with status 1 rather than hang.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliOdd,
    ::testing::Values(
        OddCase{"CopyOverItsOwnRecordFile", "copy @/amis.kxt @/amis.kxd", Nothing, 1,
                "Nom de fichier incorrect.\n"},
        OddCase{"CopyToANewKxdName", "copy @/amis.kxt @/neuf.kxd", Nothing, 1,
                "Nom de fichier incorrect.\n"},
        OddCase{"CheckARecordFile", "check @/amis.kxd", Nothing, 1, "Nom de fichier incorrect.\n"},
        OddCase{"DumpARecordFile", "dump @/amis.kxd", Nothing, 1, "Nom de fichier incorrect.\n"},
        OddCase{"CheckAnOutlineFifo", "check @/amis.kxt",
                [](const TempFolder& f) { ReplaceWithFifo(f, "amis.kxt"); }, 1,
                "Impossible d'ouvrir le fichier @/amis.kxt.\n"},
        OddCase{"DumpARecordFifo", "dump @/amis.kxt",
                [](const TempFolder& f) { ReplaceWithFifo(f, "amis.kxd"); }, 1,
                "Accès au fichier refusé.\n"},
        OddCase{"CopyFromAnOutlineFifo", "copy @/amis.kxt @/copie.kxt",
                [](const TempFolder& f) { ReplaceWithFifo(f, "amis.kxt"); }, 1,
                "Impossible d'ouvrir le fichier @/amis.kxt.\n"},
        OddCase{"CopyOverAnOutlineFifo", "copy @/amis.kxt @/tube.kxt",
                [](const TempFolder& f) { MakeFifo(f.file("tube.kxt")); }, 1,
                "Impossible de créer le fichier @/tube.kxt.\n"},
        OddCase{"CheckAnOutlineLinkedToAnEndlessDevice", "check @/zero.kxt",
                [](const TempFolder& f) {
                    // The link leads to a device that never reaches end of file; the expected
                    // error is the open error, so the file is refused before any reading.
                    std::filesystem::create_symlink("/dev/zero", f.file("zero.kxt"));
                },
                1, "Impossible d'ouvrir le fichier @/zero.kxt.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// check, dump and copy only read the source: a backup on read-only media can be verified.
TEST_F(Cli, ReadOnlyRecordsCanBeCheckedDumpedAndCopied) {
    writePair("A\r\n\tB\r\nC\r\n", EntryRecord{});
    ::chmod(folder.file("amis.kxd").c_str(), 0444);
    // As an ordinary user the 0444 mode is enforced, so any open of the record file for writing
    // would fail and the command with it.
    AsOrdinaryUser user;
    EXPECT_EQ(cli("check " + folder.file("amis.kxt")).out, "3 items\n");
    EXPECT_EQ(cli("dump " + folder.file("amis.kxt")).status, 0);
    EXPECT_EQ(cli("copy " + folder.file("amis.kxt") + " " + output.file("copie.kxt")).status, 0);
    // The copy's record file must hold the same bytes as the read-only source.
    EXPECT_EQ(ReadFileBytes(output.file("copie.kxd")), ReadFileBytes(folder.file("amis.kxd")));
}

// ---- Memory: the tool runs in a capped address space ----

constexpr char kMemoryCap[] = "ulimit -v 65536; "; // 64 MiB

// A chain of `depth` entries, each the child of the one before.
std::string DeepOutline(std::size_t depth) {
    // Line k is indented by k tabs, so each entry is the only child of the one before: depth 3
    // gives N0, TAB N1, TAB TAB N2, each ending in CR LF.
    std::string outline;
    for (std::size_t level = 0; level < depth; ++level)
        outline += std::string(level, '\t') + "N" + std::to_string(level) + "\r\n";
    return outline;
}

TEST_F(Cli, DumpOfADeepDirectoryWritesMoreTextThanItsMemoryHolds) {
    if (kAddressSanitizer)
        GTEST_SKIP() << "no address-space cap under AddressSanitizer";
    // The indentation grows with the depth: 2 000 levels make about 90 MB of JSON.
    const std::size_t depth = 2000;
    WriteFileBytes(folder.file("profond.kxt"), DeepOutline(depth));
    // One zeroed record for each entry.
    WriteFileBytes(folder.file("profond.kxd"), std::string(depth * kRecordSize, '\0'));
    const auto before = FolderContents(folder.path().string());
    const CliRun run = cli("dump " + folder.file("profond.kxt"), kMemoryCap);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // More than 64 MiB written under a 64 MiB address-space cap shows the JSON is written as it
    // goes, not built whole first.
    ASSERT_GT(run.out.size(), 64u << 20);
    // The reference JSON is built whole here, in the uncapped test process, and the streamed
    // output must match it byte for byte.
    EXPECT_TRUE(run.out == DirectoryToJson(LoadDirectory(folder.file("profond.kxt"))))
        << "the streamed JSON differs from the JSON built whole";
    EXPECT_EQ(FolderContents(folder.path().string()), before);
}

TEST_F(Cli, RunningOutOfMemoryIsReportedAndChangesNothing) {
    if (kAddressSanitizer)
        GTEST_SKIP() << "no address-space cap under AddressSanitizer";
    // Three million empty lines: three million entries, far more than 64 MiB hold.
    WriteFileBytes(folder.file("vaste.kxt"), std::string(3'000'000, '\n'));
    WriteFileBytes(folder.file("vaste.kxd"), "");
    const auto before = FolderContents(folder.path().string());
    // Each command must fail alike, with status 1, the memory message and no output at all; copy
    // must not leave copie.kxt behind, as the listing afterwards checks.
    for (const std::string command :
         {"check @/vaste.kxt", "dump @/vaste.kxt", "copy @/vaste.kxt @/copie.kxt"}) {
        const CliRun run = cli(InFolder(command, folder), kMemoryCap);
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_EQ(run.err, "Mémoire insuffisante.\n") << command;
        EXPECT_EQ(run.out, "") << command;
    }
    EXPECT_EQ(FolderContents(folder.path().string()), before);
}

TEST_F(Cli, DumpToAFullOutputIsReported) {
    writePair("A\r\n\tB\r\nC\r\n", EntryRecord{});
    // Writes to /dev/full fail for lack of space, so the tool's own check of standard output is
    // what yields status 1 and the message, which goes to a file in `output`.
    const std::string command = std::string(KALEPO_CLI) + " dump " + folder.file("amis.kxt") +
                                " >/dev/full 2>" + output.file("err");
    const int raw = std::system(command.c_str());
    // A death by signal gives -1 here, so a crash is never taken for the expected 1.
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    EXPECT_EQ(ReadFileBytes(output.file("err")), "Erreur d'écriture sur la sortie standard.\n");
}

// ---- find: the entries that hold a text, one line per field, grep's statuses ----

class CliFind : public Cli {
protected:
    // The pair is made by the library's own save, not by hand: two entries under Amis, and a
    // top-level entry whose title holds a tab.
    void SetUp() override {
        DirectoryTree tree;
        auto record = [](auto fill) {
            auto r = std::make_unique<EntryRecord>();
            fill(*r);
            return r;
        };
        DirectoryNode* friends = tree.AddChildEntry(
            nullptr, "Amis", record([](EntryRecord& r) { r.Notes.assign("Voisins"); }));
        tree.AddChildEntry(friends, "Dupont Jean", record([](EntryRecord& r) {
                               r.TelPro.assign("06 12 34 56 78");
                               r.Notes.assign("Rappeler\r\nle soir");
                           }));
        // The title is given in the code page's bytes; the expected lines below show it in UTF-8.
        tree.AddChildEntry(friends, "\xC9lise",
                           record([](EntryRecord& r) { r.TelMobile.assign("+33 6 12 34 56 78"); }));
        // A TAB inside a title must not pass for the column's end.
        tree.AddChildEntry(nullptr, "Travail\tNord",
                           record([](EntryRecord& r) { r.Mail.assign("ecole@exemple.fr"); }));
        SaveDirectory(tree, folder.file("amis.kxt"));
    }
    CliRun find(const std::string& arguments) { return cli("find " + arguments); }
    std::string pair() { return folder.file("amis.kxt"); }
};

struct FindLinesCase {
    const char* name;
    const char* text; // a shell word
    const char* lines;
};

void PrintTo(const FindLinesCase& c, std::ostream* os) {
    *os << c.name;
}

class CliFindLines : public CliFind, public ::testing::WithParamInterface<FindLinesCase> {};

TEST_P(CliFindLines, PrintsPathFieldAndValueOfEachMatch) {
    const FindLinesCase& c = GetParam();
    const CliRun run = find(pair() + " " + c.text);
    EXPECT_EQ(run.out, c.lines);
    // grep's statuses: 0 when at least one line was printed, 1 when none was, with nothing on
    // standard error either way.
    EXPECT_EQ(run.status, std::string(c.lines).empty() ? 1 : 0);
    EXPECT_EQ(run.err, "");
}

// The spaced international form and the bare national digits both find both numbers; titles match
// without regard to case or accents; a tab in a title and CR LF in notes each come out as one
// space, so every match stays one line of exactly three tab-separated columns, in entry order, the
// title first.
INSTANTIATE_TEST_SUITE_P(
    Table, CliFindLines,
    ::testing::Values(FindLinesCase{"NumberInEitherForm", "'+33 6 12 34 56 78'",
                                    "Amis > Dupont Jean\tTel pro\t06 12 34 56 78\n"
                                    "Amis > \xC3\x89lise\tTel Mobile\t+33 6 12 34 56 78\n"},
                      FindLinesCase{"NationalDigitsAlone", "0612345678",
                                    "Amis > Dupont Jean\tTel pro\t06 12 34 56 78\n"
                                    "Amis > \xC3\x89lise\tTel Mobile\t+33 6 12 34 56 78\n"},
                      FindLinesCase{"AccentsAndCaseFolded", "ELISE",
                                    "Amis > \xC3\x89lise\tTitre\t\xC3\x89lise\n"},
                      FindLinesCase{"ATabInATitleIsASpace", "ECOLE",
                                    "Travail Nord\tMail\tecole@exemple.fr\n"},
                      FindLinesCase{"LineEndsAreASpace", "rappeler",
                                    "Amis > Dupont Jean\tNotes\tRappeler le soir\n"},
                      FindLinesCase{"EveryMatchingFieldOfAnEntry", "i",
                                    "Amis\tTitre\tAmis\n"
                                    "Amis\tNotes\tVoisins\n"
                                    "Amis > Dupont Jean\tNotes\tRappeler le soir\n"
                                    "Amis > \xC3\x89lise\tTitre\t\xC3\x89lise\n"
                                    "Travail Nord\tTitre\tTravail Nord\n"},
                      FindLinesCase{"NothingMatches", "Martin", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliFind, JsonAsDumpWritesIt) {
    // The JSON form names fields by their record keys (title, TelPro) where the line form uses the
    // labels shown to the user.
    const CliRun run = find("--json " + pair() + " '\xC3\xA9lise'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "[\n"
                       "  {\n"
                       "    \"path\": [\"Amis\", \"\xC3\x89lise\"],\n"
                       "    \"field\": \"title\",\n"
                       "    \"value\": \"\xC3\x89lise\"\n"
                       "  }\n"
                       "]\n");
    // --json is taken after the operands too.
    const CliRun two = find(pair() + " 0612345678 --json");
    EXPECT_EQ(two.status, 0);
    EXPECT_EQ(two.out, "[\n"
                       "  {\n"
                       "    \"path\": [\"Amis\", \"Dupont Jean\"],\n"
                       "    \"field\": \"TelPro\",\n"
                       "    \"value\": \"06 12 34 56 78\"\n"
                       "  },\n"
                       "  {\n"
                       "    \"path\": [\"Amis\", \"\xC3\x89lise\"],\n"
                       "    \"field\": \"TelMobile\",\n"
                       "    \"value\": \"+33 6 12 34 56 78\"\n"
                       "  }\n"
                       "]\n");
    // No match still writes an empty array, with status 1.
    const CliRun none = find("--json " + pair() + " Martin");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "[]\n");
}

// Another country's plan: a French number written "+33 ..." is then a foreign one, which the
// national digits no longer find.
TEST_F(CliFind, TheCountryAndTrunkPrefixCanBeNamed) {
    const std::string dupont = "Amis > Dupont Jean\tTel pro\t06 12 34 56 78\n";
    const std::string elise = "Amis > \xC3\x89lise\tTel Mobile\t+33 6 12 34 56 78\n";
    // With 33 and 0, the national digits find both numbers; with 32, a +33 number is foreign and
    // only Dupont's 06 number is found, +32 then matches Dupont's number, and +33 only the other
    // one.
    EXPECT_EQ(find("--pays=33 --prefixe=0 " + pair() + " 0612345678").out, dupont + elise);
    EXPECT_EQ(find("--pays=32 --prefixe=0 " + pair() + " 0612345678").out, dupont);
    EXPECT_EQ(find("--pays=32 " + pair() + " '+32 6 12 34 56 78'").out, dupont);
    EXPECT_EQ(find("--pays=32 " + pair() + " '+33 6 12 34 56 78'").out, elise);
}

TEST_F(CliFind, WrongArgumentsExitWithTwoAndTheUsage) {
    // No operands, no text, two texts, an unknown option, an empty or blank text, a country code
    // with a letter and a trunk prefix that is not digits: all are usage errors.
    const std::vector<std::string> mistakes = {std::string(),
                                               pair(),
                                               pair() + " a b",
                                               "--bizarre " + pair() + " a",
                                               pair() + " ''",
                                               pair() + " '  '",
                                               "--pays=3a " + pair() + " a",
                                               "--prefixe=+ " + pair() + " a"};
    for (const std::string& arguments : mistakes) {
        const CliRun run = find(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.err.rfind("Usage :", 0), 0u) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
    }
    EXPECT_NE(cli("--help").out.find("kalepo-cli find [--json]"), std::string::npos);
}

// 1 means "nothing matched" and nothing else: a directory that cannot be read is 2, with its
// error as for every command.
TEST_F(CliFind, TroubleExitsWithTwoAndSaysWhy) {
    // find exits 2 on any trouble where the other commands give 1, since 1 already means that
    // nothing matched.
    const CliRun missing = find(folder.file("absent.kxt") + " Jean");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "Impossible d'ouvrir le fichier " + folder.file("absent.kxt") + ".\n");
    EXPECT_EQ(missing.out, "");

    // A text outside the code page is refused with a message naming UTF-8, rather than reported as
    // no match.
    const CliRun beyondTheCodePage = find(pair() + " '\xE4\xB8\xAD'");
    EXPECT_EQ(beyondTheCodePage.status, 2);
    EXPECT_NE(beyondTheCodePage.err.find("UTF-8"), std::string::npos);

    // A failed write to standard output is trouble too, so find gives 2 where dump gives 1.
    const std::string command = std::string(KALEPO_CLI) + " find " + pair() + " Jean" +
                                " >/dev/full 2>" + output.file("err");
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
    EXPECT_EQ(ReadFileBytes(output.file("err")), "Erreur d'écriture sur la sortie standard.\n");
}

} // namespace
} // namespace kalepo
