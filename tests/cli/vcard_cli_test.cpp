// kalepo-cli's export-vcard and import-vcard, driven through the shell as a user's script would:
// their output, their exit status, and what lands on disk (nothing, when they fail).

#include "directory/directory_file.h"
#include "tests/support/temp_folder.h"
#include "vcard/vcard_export.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

class VCardCli : public ::testing::Test {
protected:
    CliRun cli(const std::string& arguments) {
        const std::string out = folder.file("out");
        CliRun run = cliWithOutput(arguments, ">" + out);
        run.out = ReadFileBytes(out);
        return run;
    }
    // Standard output goes where `redirection` (a shell redirection) says; `out` stays empty.
    CliRun cliWithOutput(const std::string& arguments, const std::string& redirection) {
        const std::string err = folder.file("err");
        const std::string command =
            std::string(KALEPO_CLI) + " " + arguments + " " + redirection + " 2>" + err;
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, "", ReadFileBytes(err)};
    }
    std::string path(std::string_view name) const { return folder.file(name); }
    bool exists(std::string_view name) const { return std::filesystem::exists(path(name)); }
    ino_t inode(std::string_view name) const {
        struct stat st {};
        ::stat(path(name).c_str(), &st);
        return st.st_ino;
    }
    // A small pair saved by the library: Amis (Paul, Marie (Bureau)), Travail.
    void writeDirectory(std::string_view name) {
        DirectoryTree tree;
        auto record = [](std::string_view pro, std::string_view notes) {
            auto r = std::make_unique<EntryRecord>();
            r->TelPro.assign(pro);
            r->Notes.assign(notes);
            return r;
        };
        DirectoryNode* amis = tree.AddChildEntry(nullptr, "Amis", record("", ""));
        tree.AddChildEntry(amis, "Paul", record("01 23", "Caf\xE9, cr\xE8me;\r\nligne 2"));
        DirectoryNode* marie = tree.AddChildEntry(amis, "Marie/Jo", record("02", ""));
        tree.AddChildEntry(marie, "Bureau", record("", std::string(255, '\x80')));
        tree.AddChildEntry(nullptr, "Travail", record("03", ""));
        SaveDirectory(tree, path(name));
    }
    TempFolder folder;
};

TEST_F(VCardCli, ExportThenImportGivesTheSamePairByteForByte) {
    writeDirectory("amis.kxt");
    const CliRun exported = cli("export-vcard " + path("amis.kxt") + " " + path("amis.vcf"));
    EXPECT_EQ(exported.status, 0);
    EXPECT_EQ(exported.out, "");
    const CliRun imported = cli("import-vcard " + path("amis.vcf") + " " + path("copie.kxt"));
    EXPECT_EQ(imported.status, 0);
    EXPECT_EQ(imported.out, "5 fiches ajoutées\n");
    EXPECT_EQ(imported.err, "");
    EXPECT_EQ(ReadFileBytes(path("copie.kxt")), ReadFileBytes(path("amis.kxt")));
    EXPECT_EQ(ReadFileBytes(path("copie.kxd")), ReadFileBytes(path("amis.kxd")));
}

TEST_F(VCardCli, ExportWithoutOutputFileOrWithDashWritesToStandardOutput) {
    writeDirectory("amis.kxt");
    cli("export-vcard " + path("amis.kxt") + " " + path("amis.vcf"));
    for (const char* output : {"", " -"}) {
        const CliRun run = cli("export-vcard " + path("amis.kxt") + output);
        EXPECT_EQ(run.status, 0) << output;
        EXPECT_EQ(run.out, ReadFileBytes(path("amis.vcf"))) << output;
        EXPECT_EQ(run.out.rfind("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:", 0), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists("-"));
}

TEST_F(VCardCli, ImportPrintsTheCountThenEachChangedCard) {
    WriteFileBytes(path("carnet.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Paul\r\nEND:VCARD\r\n"
                                       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xE2\x98\x8E Standard\r\n"
                                       "TEL:0123456789012345678901234567890123\r\nEND:VCARD\r\n");
    const CliRun run = cli("import-vcard " + path("carnet.vcf") + " " + path("dir.kxt"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "2 fiches ajoutées\n"
                       "Fiche 2 (? Standard) : Titre, 1 caractère remplacé par \"?\" (absent de la "
                       "page de code) ; Tel privé, coupé à 30 caractères (il y en avait 34)\n");
    EXPECT_EQ(ReadFileBytes(path("dir.kxt")), "carnet\r\n\tPaul\r\n\t? Standard\r\n");
}

TEST_F(VCardCli, ImportAddsAfterWhatIsThereAndChangesNothingOfIt) {
    writeDirectory("amis.kxt");
    const std::string recordsBefore = ReadFileBytes(path("amis.kxd"));
    WriteFileBytes(path("nouveaux.vcf"), "BEGIN:VCARD\nVERSION:2.1\nFN:Luc\nCATEGORIES:Amis\n"
                                         "END:VCARD\n");
    const CliRun run = cli("import-vcard " + path("nouveaux.vcf") + " " + path("amis.kxt"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "1 fiche ajoutée\n");
    EXPECT_EQ(ReadFileBytes(path("amis.kxt")),
              "Amis\r\n\tPaul\r\n\tMarie/Jo\r\n\t\tBureau\r\n\tLuc\r\nTravail\r\n");
    const std::string records = ReadFileBytes(path("amis.kxd"));
    ASSERT_EQ(records.size(), recordsBefore.size() + kRecordSize);
    // The records before Luc's stay as they were; Travail's moves one place on with its line.
    EXPECT_EQ(records.substr(0, 4 * kRecordSize), recordsBefore.substr(0, 4 * kRecordSize));
    EXPECT_EQ(records.substr(5 * kRecordSize), recordsBefore.substr(4 * kRecordSize));
}

// An empty file or one of zero bytes is not vCard: it writes nothing, neither over a pair nor a
// new one.
TEST_F(VCardCli, FileWithoutACardExitsWithOneAndWritesNothing) {
    struct Case {
        std::string bytes;
        std::string reason;
    };
    writeDirectory("amis.kxt");
    const ino_t before = inode("amis.kxt");
    for (const Case& c : {Case{"", "aucune fiche"}, Case{"\r\n  \r\n", "aucune fiche"},
                          Case{std::string(1 << 20, '\0'), "BEGIN:VCARD attendu"}}) {
        WriteFileBytes(path("vide.vcf"), c.bytes);
        const std::string expected = "Le fichier " + path("vide.vcf") +
                                     " n'est pas un fichier vCard valide (ligne 1 : " + c.reason +
                                     ")\n";
        const CliRun existing = cli("import-vcard " + path("vide.vcf") + " " + path("amis.kxt"));
        EXPECT_EQ(existing.status, 1) << c.reason;
        EXPECT_EQ(existing.out, "");
        EXPECT_EQ(existing.err, expected);
        EXPECT_EQ(inode("amis.kxt"), before); // not even written again

        const CliRun fresh = cli("import-vcard " + path("vide.vcf") + " " + path("neuf.kxt"));
        EXPECT_EQ(fresh.status, 1);
        EXPECT_EQ(fresh.err, expected);
        EXPECT_FALSE(exists("neuf.kxt"));
        EXPECT_FALSE(exists("neuf.kxd"));
    }
}

// Titles and names from the file never reach the terminal as escape sequences.
TEST_F(VCardCli, ReportLinesShowNoControlCharacter) {
    WriteFileBytes(path("piege.vcf"),
                   "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:\x1B]2;titre\x07\x1B[2JZo\xC3\xAB \xCE\xA9\r\n"
                   "NOTE;CHARSET=\x1B[5m\xC2\x9B:\xE9\r\nEND:VCARD\r\n");
    const CliRun run = cli("import-vcard " + path("piege.vcf") + " " + path("d.kxt"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "1 fiche ajoutée\n"
                       "Fiche 1 (]2;titre[2JZoë ?) : Titre, 1 caractère remplacé par \"?\" (absent "
                       "de la page de code) ; Titre, 3 caractères de contrôle supprimés ; "
                       "jeu de caractères \\x1B[5m\\x9B inconnu, lu comme Windows-1252\n");
    for (const char c : run.out)
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << int(c);
}

TEST_F(VCardCli, NotVCardExitsWithOneAndWritesNothing) {
    writeDirectory("amis.kxt");
    const ino_t before = inode("amis.kxt");
    const std::string recordsBefore = ReadFileBytes(path("amis.kxd"));
    WriteFileBytes(path("liste.csv"), "Nom;Tel\r\nPaul;01\r\n");
    const CliRun intoExisting = cli("import-vcard " + path("liste.csv") + " " + path("amis.kxt"));
    EXPECT_EQ(intoExisting.status, 1);
    EXPECT_EQ(intoExisting.out, "");
    EXPECT_EQ(intoExisting.err, "Le fichier " + path("liste.csv") +
                                    " n'est pas un fichier vCard valide (ligne 1 : BEGIN:VCARD "
                                    "attendu)\n");
    EXPECT_EQ(inode("amis.kxt"), before);
    EXPECT_EQ(ReadFileBytes(path("amis.kxd")), recordsBefore);

    // No card whole: nothing to import.
    WriteFileBytes(path("coupe.vcf"), "\r\nBEGIN:VCARD\r\nFN:A\r\nBEGIN:VCARD\r\nFN:B");
    const CliRun intoNew = cli("import-vcard " + path("coupe.vcf") + " " + path("neuf.kxt"));
    EXPECT_EQ(intoNew.status, 1);
    EXPECT_EQ(intoNew.err, "Le fichier " + path("coupe.vcf") +
                               " n'est pas un fichier vCard valide (ligne 2 : fiche sans "
                               "END:VCARD)\n");
    EXPECT_FALSE(exists("neuf.kxt"));
    EXPECT_FALSE(exists("neuf.kxd"));
}

// A damaged file still gives its whole cards; what was left out is told by line, in file order
// with the cards' own lines.
TEST_F(VCardCli, ImportTellsWhatItLeftOutByLine) {
    WriteFileBytes(path("abime.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nEND:VCARD\r\n"
                                      "---\r\n"
                                      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:B\r\nsans deux-points\r\n"
                                      "END:VCARD\r\n"
                                      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:C");
    const CliRun run = cli("import-vcard " + path("abime.vcf") + " " + path("d.kxt"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "2 fiches ajoutées\n"
                       "Ligne 5 : hors d'une fiche, ignorée\n"
                       "Fiche 2 (B) : ligne 9 illisible, ignorée\n"
                       "Ligne 11 : fiche sans END:VCARD, ignorée\n");
    EXPECT_EQ(ReadFileBytes(path("d.kxt")), "abime\r\n\tA\r\n\tB\r\n");
}

// One file per card in a new folder, the option before or after the directory; the folder made
// again from it is the same directory.
TEST_F(VCardCli, SplitWritesAFolderOfCards) {
    writeDirectory("amis.kxt");
    for (const std::string& arguments :
         {"export-vcard --split " + path("un") + " " + path("amis.kxt"),
          "export-vcard " + path("amis.kxt") + " --split " + path("deux")}) {
        const CliRun run = cli(arguments);
        EXPECT_EQ(run.status, 0) << arguments;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }
    std::string joined;
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path("un"))) {
        names.insert(entry.path().filename().string());
        joined += ReadFileBytes(entry.path().string());
        EXPECT_EQ(ReadFileBytes(path("deux/") + entry.path().filename().string()),
                  ReadFileBytes(entry.path().string()));
    }
    EXPECT_EQ(names.size(), 5u);
    WriteFileBytes(path("joint.vcf"), joined);
    EXPECT_EQ(cli("import-vcard " + path("joint.vcf") + " " + path("copie.kxt")).status, 0);
    EXPECT_EQ(ReadFileBytes(path("copie.kxt")), ReadFileBytes(path("amis.kxt")));
    EXPECT_EQ(ReadFileBytes(path("copie.kxd")), ReadFileBytes(path("amis.kxd")));

    const CliRun again = cli("export-vcard --split " + path("un") + " " + path("amis.kxt"));
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "Le dossier " + path("un") + " n'est pas vide.\n");
}

TEST_F(VCardCli, FailuresOfTheFilesExitWithOneAndWriteNothing) {
    const CliRun missingInput = cli("import-vcard " + path("absent.vcf") + " " + path("d.kxt"));
    EXPECT_EQ(missingInput.status, 1);
    EXPECT_EQ(missingInput.err, "Impossible d'ouvrir le fichier " + path("absent.vcf") + ".\n");
    EXPECT_FALSE(exists("d.kxt"));

    // An outline without its record file is a damaged directory, not a new one.
    WriteFileBytes(path("seul.kxt"), "A\r\n");
    WriteFileBytes(path("a.vcf"), "BEGIN:VCARD\r\nFN:X\r\nEND:VCARD\r\n");
    const CliRun damaged = cli("import-vcard " + path("a.vcf") + " " + path("seul.kxt"));
    EXPECT_EQ(damaged.status, 1);
    EXPECT_EQ(damaged.err, "Fichier introuvable.\n");
    EXPECT_EQ(ReadFileBytes(path("seul.kxt")), "A\r\n");
    EXPECT_FALSE(exists("seul.kxd"));

    const CliRun missingDirectory = cli("export-vcard " + path("absent.kxt") + " " + path("o.vcf"));
    EXPECT_EQ(missingDirectory.status, 1);
    EXPECT_EQ(missingDirectory.err, "Impossible d'ouvrir le fichier " + path("absent.kxt") + ".\n");
    EXPECT_FALSE(exists("o.vcf"));

    writeDirectory("amis.kxt");
    const std::string target = path("absent/o.vcf");
    const CliRun noFolder = cli("export-vcard " + path("amis.kxt") + " " + target);
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_EQ(noFolder.err, "Impossible de créer le fichier " + target + ".\n");
}

TEST_F(VCardCli, WrongArgumentsExitWithTwoAndTheUsage) {
    for (const char* arguments :
         {"export-vcard", "export-vcard a.kxt b.vcf c", "export-vcard --split a.kxt",
          "export-vcard a b c d", "import-vcard", "import-vcard a.vcf",
          "import-vcard a.vcf b.kxt c"}) {
        const CliRun run = cli(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.err.find("kalepo-cli import-vcard ENTREE.vcf FICHIER.kxt"), std::string::npos)
            << arguments;
        EXPECT_EQ(run.out, "") << arguments;
    }
}

// Imports into one pair at the same time wait for one another: every card lands, and the pair
// still loads.
TEST_F(VCardCli, ConcurrentImportsIntoOnePairLoseNoCard) {
    constexpr int kImports = 8;
    constexpr int kRounds = 3;
    std::set<std::string> expected;
    for (int round = 0; round < kRounds; ++round) {
        std::string script;
        for (int i = 0; i < kImports; ++i) {
            const std::string name = "R" + std::to_string(round) + "C" + std::to_string(i);
            const std::string vcf = path(name + ".vcf");
            WriteFileBytes(vcf, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name +
                                    "\r\nCATEGORIES:Amis\r\nEND:VCARD\r\n");
            script += std::string(KALEPO_CLI) + " import-vcard " + vcf + " " + path("d.kxt") +
                      " >/dev/null 2>&1 &\n";
            expected.insert(name);
        }
        script += "wait\n";
        ASSERT_EQ(std::system(script.c_str()), 0);
    }
    const DirectoryTree tree = LoadDirectory(path("d.kxt"));
    ASSERT_EQ(tree.topLevelCount(), 1u);
    const DirectoryNode* amis = tree.topLevel(0);
    std::set<std::string> found;
    for (std::size_t i = 0; i < amis->childCount(); ++i)
        found.insert(std::string(amis->child(i)->title()));
    EXPECT_EQ(found, expected);
    EXPECT_EQ(amis->childCount(), expected.size());
}

// Writing the cards over the directory they come from would destroy it: refused whatever the
// spelling, before anything is written.
class ExportOverItsOwnDirectory : public VCardCli,
                                  public ::testing::WithParamInterface<const char*> {};

TEST_P(ExportOverItsOwnDirectory, IsRefusedAndChangesNothing) {
    writeDirectory("amis.kxt");
    ASSERT_EQ(::symlink(path("amis.kxd").c_str(), path("lien.vcf").c_str()), 0);
    ASSERT_EQ(::link(path("amis.kxt").c_str(), path("second.vcf").c_str()), 0);
    const std::string outline = ReadFileBytes(path("amis.kxt"));
    const std::string records = ReadFileBytes(path("amis.kxd"));
    const ino_t outlineInode = inode("amis.kxt"), recordsInode = inode("amis.kxd");
    std::filesystem::create_directory(path("sous"));
    const CliRun run = cli("export-vcard " + path("amis.kxt") + " " + path(GetParam()));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Nom de fichier incorrect.\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFileBytes(path("amis.kxt")), outline);
    EXPECT_EQ(ReadFileBytes(path("amis.kxd")), records);
    EXPECT_EQ(inode("amis.kxt"), outlineInode);
    EXPECT_EQ(inode("amis.kxd"), recordsInode);
}

std::string ExportTargetName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name;
    for (const char c : std::string_view(info.param))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Spellings, ExportOverItsOwnDirectory,
                         ::testing::Values("amis.kxd", "amis.kxt", "./amis.kxd", "sous/../amis.kxt",
                                           "lien.vcf", "second.vcf"),
                         ExportTargetName);

// Large enough that the text goes out in several writes, not only in the last flush.
TEST_F(VCardCli, ExportToAFullStandardOutputFailsAsDumpDoes) {
    DirectoryTree tree;
    for (int i = 0; i < 2000; ++i) {
        auto record = std::make_unique<EntryRecord>();
        record->Notes.assign(std::string(200, 'n'));
        tree.AddChildEntry(nullptr,
                           std::string("Entr\xE9"
                                       "e ") +
                               std::to_string(i),
                           std::move(record));
    }
    SaveDirectory(tree, path("amis.kxt"));
    const CliRun run = cliWithOutput("export-vcard " + path("amis.kxt"), ">/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Erreur d'écriture sur la sortie standard.\n");
}

TEST_F(VCardCli, ExportToAFullDeviceFailsAndLeavesTheDeviceAlone) {
    struct stat st {};
    if (::stat("/dev/full", &st) != 0 || !S_ISCHR(st.st_mode))
        GTEST_SKIP() << "no /dev/full device on this machine";
    writeDirectory("amis.kxt");
    const CliRun run = cli("export-vcard " + path("amis.kxt") + " /dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Disque plein.\n");
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A named pipe (as process substitution gives) is written into, not replaced by a file.
TEST_F(VCardCli, ExportIntoANamedPipeWritesThroughIt) {
    writeDirectory("amis.kxt");
    cli("export-vcard " + path("amis.kxt") + " " + path("amis.vcf"));
    ASSERT_EQ(::mkfifo(path("tube").c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] {
        const int fd = ::open(path("tube").c_str(), O_RDONLY);
        char buffer[4096];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(n));
        if (fd >= 0)
            ::close(fd);
    });
    const CliRun run = cli("export-vcard " + path("amis.kxt") + " " + path("tube"));
    reader.join();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(received, ReadFileBytes(path("amis.vcf")));
    struct stat st {};
    ASSERT_EQ(::lstat(path("tube").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// kalepo-cli as a process of its own, started without a shell and with the stop signals at their
// defaults (a script's background job would have Ctrl+C ignored), so that the test can signal it.
class StartedCli {
public:
    StartedCli(const std::vector<std::string>& arguments, const std::string& errPath) {
        std::vector<char*> argv{const_cast<char*>(KALEPO_CLI)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t stops;
        sigemptyset(&stops);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&stops, signal);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &stops);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        if (::posix_spawn(&pid_, KALEPO_CLI, &files, &attributes, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&files);
    }
    ~StartedCli() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    StartedCli(const StartedCli&) = delete;
    StartedCli& operator=(const StartedCli&) = delete;

    pid_t pid() const { return pid_; }
    void signal(int number) const { ::kill(pid_, number); }
    // The raw wait status.
    int wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
};

// A split export of many cards stopped part way: by a signal, by a kill, by a run beside it.
class SplitInterrupted : public VCardCli {
protected:
    // Enough entries that a run signalled once its first cards are written is still writing when
    // the signal comes. The runs that go on to the end write fewer (SIGKILL and SIGSTOP take
    // effect at once): a whole export is flushed to the disk, and removing that many flushed
    // files is slow on a busy disk.
    static constexpr int kEntriesStopped = 20000;
    static constexpr int kEntriesWhole = 5000;

    void writeLargeDirectory(int entries) {
        DirectoryTree tree;
        for (int i = 0; i < entries; ++i) {
            auto record = std::make_unique<EntryRecord>();
            record->TelPro.assign("01 23 45 " + std::to_string(i));
            tree.AddChildEntry(nullptr, std::string("Entr\xE9") + "e " + std::to_string(i),
                               std::move(record));
        }
        SaveDirectory(tree, path("grand.kxt"));
    }

    std::vector<std::string> splitArguments(const std::string& target) const {
        return {"export-vcard", "--split", path(target), path("grand.kxt")};
    }

    // The hidden entries beside the pair: work folders, whole or part-written.
    std::set<std::string> hiddenEntries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            if (name.front() == '.')
                names.insert(name);
        }
        return names;
    }

    // Waits until a run has a work folder with cards already written in it: the export is then
    // part way. Its name, or empty when none came within a minute.
    std::string workFolderPartWritten() const {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < giveUp) {
            for (const std::string& name : hiddenEntries()) {
                std::error_code error;
                if (!std::filesystem::is_empty(path(name), error) && !error)
                    return name;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return {};
    }

    // The cards the export must hold, by file name.
    std::map<std::string, std::string> expectedCards() const {
        std::map<std::string, std::string> cards;
        vcard::ForEachExportedCard(LoadDirectory(path("grand.kxt"), RecordAccess::ReadOnly),
                                   [&](std::string_view uid, std::string_view card) {
                                       cards.emplace(std::string(uid) + ".vcf", card);
                                   });
        return cards;
    }
    std::map<std::string, std::string> cardsIn(std::string_view target) const {
        std::map<std::string, std::string> cards;
        for (const auto& entry : std::filesystem::directory_iterator(path(target)))
            cards.emplace(entry.path().filename().string(), ReadFileBytes(entry.path().string()));
        return cards;
    }
};

struct StopCase {
    const char* name;
    int signal;
    bool targetIsEmptyFolder; // or nothing there
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class SplitStoppedBySignal : public SplitInterrupted,
                             public ::testing::WithParamInterface<StopCase> {};

// Ctrl+C, SIGTERM or a closed terminal part way: the run removes its work folder and ends by the
// signal, as a shell expects (status 128 + the signal); the place is as it was.
TEST_P(SplitStoppedBySignal, LeavesNoWorkFolderAndThePlaceAsItWas) {
    writeLargeDirectory(kEntriesStopped);
    if (GetParam().targetIsEmptyFolder)
        std::filesystem::create_directory(path("contacts"));
    const ino_t before = GetParam().targetIsEmptyFolder ? inode("contacts") : 0;
    StartedCli run(splitArguments("contacts"), path("err"));
    ASSERT_GT(run.pid(), 0);
    ASSERT_NE(workFolderPartWritten(), "") << "the export never started writing";
    run.signal(GetParam().signal);
    const int status = run.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), GetParam().signal);
    EXPECT_EQ(hiddenEntries(), std::set<std::string>{});
    EXPECT_EQ(ReadFileBytes(path("err")), "");
    if (GetParam().targetIsEmptyFolder) {
        EXPECT_TRUE(std::filesystem::is_empty(path("contacts")));
        EXPECT_EQ(inode("contacts"), before);
    } else {
        EXPECT_FALSE(exists("contacts"));
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, SplitStoppedBySignal,
                         ::testing::Values(StopCase{"Terminate", SIGTERM, false},
                                           StopCase{"TerminateOverAnEmptyFolder", SIGTERM, true},
                                           StopCase{"Interrupt", SIGINT, true},
                                           StopCase{"HangUp", SIGHUP, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A kill leaves the work folder, as nothing can stop it; the next run towards the same place
// removes it and writes the export whole.
TEST_F(SplitInterrupted, TheNextRunRemovesWhatAKilledOneLeft) {
    writeLargeDirectory(kEntriesWhole);
    {
        StartedCli run(splitArguments("contacts"), path("err"));
        ASSERT_NE(workFolderPartWritten(), "");
        run.signal(SIGKILL);
        run.wait();
    }
    ASSERT_EQ(hiddenEntries().size(), 1u) << "the kill left no work folder to remove";
    const CliRun again = cli("export-vcard --split " + path("contacts") + " " + path("grand.kxt"));
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(hiddenEntries(), std::set<std::string>{});
    EXPECT_EQ(cardsIn("contacts"), expectedCards());
}

// A run that is only slow (here stopped) keeps its work folder while another runs towards the same
// place; that one's export takes the place, and the slow one then fails and cleans up after
// itself.
TEST_F(SplitInterrupted, ALiveRunsWorkFolderIsLeftToIt) {
    writeLargeDirectory(kEntriesWhole);
    StartedCli slow(splitArguments("contacts"), path("slow-err"));
    const std::string slowFolder = workFolderPartWritten();
    ASSERT_NE(slowFolder, "");
    slow.signal(SIGSTOP);
    const CliRun other = cli("export-vcard --split " + path("contacts") + " " + path("grand.kxt"));
    EXPECT_EQ(other.status, 0);
    EXPECT_EQ(other.err, "");
    EXPECT_EQ(hiddenEntries(), std::set<std::string>{slowFolder});
    slow.signal(SIGCONT);
    const int status = slow.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadFileBytes(path("slow-err")),
              "Le dossier " + path("contacts") + " n'est pas vide.\n");
    EXPECT_EQ(hiddenEntries(), std::set<std::string>{});
    EXPECT_EQ(cardsIn("contacts"), expectedCards());
}

// A link to an empty folder is written through: the cards land in the folder it points to and the
// link stays a link. A link to a folder in use is refused like the folder.
TEST_F(VCardCli, SplitThroughALinkWritesIntoTheFolderItPointsTo) {
    writeDirectory("amis.kxt");
    std::filesystem::create_directory(path("reel"));
    std::filesystem::create_directory_symlink("reel", path("lien"));
    for (const char* slash : {"", "/"}) {
        const CliRun run =
            cli("export-vcard --split " + path("lien") + slash + " " + path("amis.kxt"));
        EXPECT_EQ(run.status, 0) << slash;
        EXPECT_EQ(run.err, "") << slash;
        EXPECT_TRUE(std::filesystem::is_symlink(path("lien")));
        EXPECT_EQ(std::filesystem::read_symlink(path("lien")), "reel");
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path("reel")))
            names.insert(entry.path().filename().string());
        EXPECT_EQ(names.size(), 5u);
        std::filesystem::remove_all(path("reel"));
        std::filesystem::create_directory(path("reel"));
    }
    WriteFileBytes(path("reel/autre.vcf"), "x");
    const CliRun full = cli("export-vcard --split " + path("lien") + " " + path("amis.kxt"));
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "Le dossier " + path("lien") + " n'est pas vide.\n");
    EXPECT_EQ(ReadFileBytes(path("reel/autre.vcf")), "x");
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

} // namespace
} // namespace kalepo
