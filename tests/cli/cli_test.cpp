// kalepo-cli driven as a user's script would: through the shell, reading its output and status.

#include "directory/directory_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace kalepo {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

class Cli : public ::testing::Test {
protected:
    CliRun cli(const std::string& arguments) {
        const std::string out = folder.file("out"), err = folder.file("err");
        const std::string command =
            std::string(KALEPO_CLI) + " " + arguments + " >" + out + " 2>" + err;
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFileBytes(out), ReadFileBytes(err)};
    }
    void writePair(std::string_view outline, const EntryRecord& first) {
        WriteFileBytes(folder.file("amis.kxt"), outline);
        std::string records(reinterpret_cast<const char*>(&first), kRecordSize);
        records += std::string(kRecordSize * 2, '\0');
        WriteFileBytes(folder.file("amis.kxd"), records);
    }
    TempFolder folder;
};

TEST_F(Cli, CheckCountsTheItems) {
    writePair("A\r\n\tB\r\nC\r\n", EntryRecord{});
    const CliRun run = cli("check " + folder.file("amis.kxt"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "3 items\n");
}

TEST_F(Cli, DumpWritesJsonInUtf8WithTextsWhole) {
    EntryRecord first{};
    first.TelPro.assign("01 23");
    first.Notes.assign("ligne \"1\"\r\nligne\\2");
    writePair("Caf\xE9\r\n\t\x80uro\r\nZ\r\n", first);
    const CliRun run = cli("dump " + folder.file("amis.kxt"));
    EXPECT_EQ(run.status, 0);
    auto node = [](const std::string& indent, const std::string& title, const std::string& pro,
                   const std::string& notes, const std::string& children) {
        const std::string in = indent + "  ";
        return indent + "{\n" + in + "\"title\": \"" + title + "\",\n" + in +
               "\"TelPrive\": \"\",\n" + in + "\"TelPro\": \"" + pro + "\",\n" + in +
               "\"TelFax\": \"\",\n" + in + "\"TelMobile\": \"\",\n" + in + "\"Mail\": \"\",\n" +
               in + "\"Web\": \"\",\n" + in + "\"Adresse\": \"\",\n" + in + "\"Notes\": \"" +
               notes + "\",\n" + in + "\"children\": [" + children + "]\n" + indent + "}";
    };
    const std::string expected = "[\n" +
                                 node("  ", "Café", "01 23", "ligne \\\"1\\\"\\r\\nligne\\\\2",
                                      "\n" + node("      ", "€uro", "", "", "") + "\n    ") +
                                 ",\n" + node("  ", "Z", "", "", "") + "\n]\n";
    EXPECT_EQ(run.out, expected);
}

TEST_F(Cli, CopyWritesTheSamePairUnderTheNewName) {
    EntryRecord first{};
    first.Mail.assign("a@b.fr");
    writePair("A\r\n\tB\r\nC\r\n", first);
    const CliRun run = cli("copy " + folder.file("amis.kxt") + " " + folder.file("copie"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadFileBytes(folder.file("copie")), ReadFileBytes(folder.file("amis.kxt")));
    EXPECT_EQ(ReadFileBytes(folder.file("copie.kxd")), ReadFileBytes(folder.file("amis.kxd")));
}

TEST_F(Cli, FailedLoadExitsWithOneAndTheErrorAsTheBoxShowsIt) {
    WriteFileBytes(folder.file("seul.kxt"), "A\r\n");
    const CliRun missingRecords = cli("check " + folder.file("seul.kxt"));
    EXPECT_EQ(missingRecords.status, 1);
    EXPECT_EQ(missingRecords.err, "Fichier introuvable.\n");

    WriteFileBytes(folder.file("saut.kxt"), "A\r\n\t\tB\r\n");
    const CliRun badLevel = cli("dump " + folder.file("saut.kxt"));
    EXPECT_EQ(badLevel.status, 1);
    EXPECT_EQ(badLevel.out, "");
    EXPECT_EQ(badLevel.err, "Niveau incorrect (2) pour l'élément \"B\"\n");
}

TEST_F(Cli, FailedSaveExitsWithOne) {
    writePair("A\r\n\tB\r\nC\r\n", EntryRecord{});
    const std::string target = folder.file("absent/copie.kxt");
    const CliRun run = cli("copy " + folder.file("amis.kxt") + " " + target);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Impossible de créer le fichier " + target + ".\n");
}

TEST_F(Cli, WrongArgumentsExitWithTwoAndTheUsage) {
    for (const char* arguments : {"", "check", "copy a.kxt", "effacer a.kxt", "check a b"}) {
        const CliRun run = cli(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.err.rfind("Usage :", 0), 0u) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
    }
}

} // namespace
} // namespace kalepo
