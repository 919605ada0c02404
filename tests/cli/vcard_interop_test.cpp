// Our vCards against programs that others wrote, as Debian ships them (scripts/setup installs
// them): vobject, Python's vCard library, reads our export field by field and writes it back as a
// contact program does (its own order, escaping and folding, cards sorted by name, empty
// properties dropped), which we import again; khard, a contact manager, lists a folder written by
// --split. Each test says plainly when its program is missing and skips.

#include "directory/codepage.h"
#include "directory/directory_file.h"
#include "tests/support/temp_folder.h"
#include "vcard/vcard_export.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>

namespace kalepo {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

const std::string kPython = "/usr/bin/python3";
const std::string kScripts = std::string(KALEPO_SOURCE_DIR) + "/tests/vcard/interop/";
const std::string kFixtures = std::string(KALEPO_SOURCE_DIR) + "/tests/vcard/fixtures/";

struct ShellRun {
    int status;
    std::string out;
};

// Runs a shell command, its standard output caught.
ShellRun Shell(const std::string& command) {
    ShellRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, n);
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

bool HasVobject() {
    return Shell(kPython + " -c 'import vobject' 2>/dev/null").status == 0;
}

bool HasKhard() {
    return Shell("command -v khard >/dev/null 2>&1").status == 0;
}

#define REQUIRE_VOBJECT()                                                                          \
    if (!HasVobject())                                                                             \
    GTEST_SKIP() << "python3-vobject is not installed (scripts/setup installs it): skipped"

std::unique_ptr<EntryRecord> Record(std::initializer_list<std::string_view> fields) {
    auto record = std::make_unique<EntryRecord>();
    const auto* text = fields.begin();
    auto next = [&]() { return text != fields.end() ? *text++ : std::string_view(""); };
    for (auto* field : {&record->TelPrive, &record->TelPro, &record->TelFax, &record->TelMobile})
        field->assign(next());
    record->Mail.assign(next());
    record->Web.assign(next());
    record->Adresse.assign(next());
    record->Notes.assign(next());
    return record;
}

// A directory as a user keeps one: accents, two-line addresses and notes, a long note that is
// folded, titles with "/" and ",", an empty title, siblings of the same title with children.
DirectoryTree UsersDirectory() {
    DirectoryTree tree;
    DirectoryNode* amis =
        tree.AddChildEntry(nullptr, "Amis",
                           Record({"01 23 45 67 89", "", "", "", "amis@exemple.fr", "", "",
                                   "Groupe cr\xE9\xE9 en 2026"}));
    tree.AddChildEntry(
        amis, "Paul, Jr",
        Record({"01 11", "01 22", "01 33", "06 44", "paul@exemple.fr",
                "https://exemple.fr/carte?x=1;y=2&z=3", "12, rue de l'\xC9glise\r\n75011 Paris",
                "Code : 1234\r\nsecond; ligne \\ fin"}));
    DirectoryNode* ab = tree.AddChildEntry(amis, "A/B", Record({}));
    tree.AddChildEntry(ab, "Zo\xEB", Record({"", "", "", "06 55"}));
    DirectoryNode* empty = tree.AddChildEntry(nullptr, "", Record({"09"}));
    tree.AddChildEntry(empty, "sous un titre vide", Record({}));
    for (const char* phone : {"10", "20"}) {
        DirectoryNode* dupont = tree.AddChildEntry(nullptr, "Dupont", Record({phone}));
        tree.AddChildEntry(dupont, "Jean", Record({phone, phone}));
    }
    std::string longNote;
    for (int i = 0; i < 25; ++i)
        longNote += "\xE9t\xE9 \x80 ";
    tree.AddChildEntry(nullptr,
                       "\xC7"
                       "a \xE9t\xE9",
                       Record({"", "", "", "", "", "", "", longNote}));
    return tree;
}

// What vobject should read of each card: the tree's own fields, in UTF-8, in the script's order.
std::string ExpectedReading(const DirectoryTree& tree) {
    std::vector<std::string> uids;
    vcard::ForEachExportedCard(
        tree, [&](std::string_view uid, std::string_view) { uids.emplace_back(uid); });
    auto shown = [](std::string_view codePage) {
        std::string out;
        for (const char c : Cp1252ToUtf8(codePage)) {
            if (c == '\n')
                out += "\\n";
            else if (c != '\r')
                out += c;
        }
        return out;
    };
    std::string out;
    std::size_t order = 0;
    std::vector<std::string> paths{""};
    std::vector<std::size_t> orders{0};
    ForEachWithLevel(tree, [&](const DirectoryNode& node, std::size_t level) {
        const EntryRecord r = node.record();
        out += "card\nuid " + uids[order++] + "\n";
        out += "fn " + (node.title().empty() ? std::string("(sans titre)") : shown(node.title())) +
               "\n";
        if (node.title().empty())
            out += "x-kalepo-title \"\"\n";
        const std::pair<const char*, std::string_view> tels[] = {{"home,voice", r.TelPrive.text()},
                                                                 {"voice,work", r.TelPro.text()},
                                                                 {"fax", r.TelFax.text()},
                                                                 {"cell", r.TelMobile.text()}};
        for (const auto& [types, number] : tels) {
            if (!number.empty())
                out += "tel " + std::string(types) + " " + shown(number) + "\n";
        }
        if (!r.Mail.text().empty())
            out += "email " + shown(r.Mail.text()) + "\n";
        if (!r.Web.text().empty())
            out += "url " + shown(r.Web.text()) + "\n";
        if (!r.Adresse.text().empty())
            out += "adr " + shown(r.Adresse.text()) + "\n";
        if (!r.Adresse.text().empty())
            out += "label " + shown(r.Adresse.text()) + "\n";
        if (!r.Notes.text().empty())
            out += "note " + shown(r.Notes.text()) + "\n";
        std::string path;
        for (std::size_t i = 1; i <= level; ++i)
            path += (i > 1 ? "/" : "") + paths[i];
        out += "categories " + path + "\n";
        out += "x-kalepo-order " + std::to_string(order) + "\n";
        if (level > 0)
            out += "x-kalepo-parent " + std::to_string(orders[level]) + "\n";
        paths.resize(level + 2);
        orders.resize(level + 2);
        std::string component = node.title().empty() ? " " : shown(node.title());
        for (std::size_t at; (at = component.find('/')) != std::string::npos;)
            component.replace(at, 1, "\xE2\x88\x95");
        paths[level + 1] = component;
        orders[level + 1] = order;
    });
    return out;
}

class VCardInterop : public ::testing::Test {
protected:
    std::string path(std::string_view name) const { return folder.file(name); }
    int cli(const std::string& arguments) {
        return Shell(std::string(KALEPO_CLI) + " " + arguments + " >/dev/null 2>&1").status;
    }
    TempFolder folder;
};

TEST_F(VCardInterop, VobjectReadsEveryFieldOfOurExport) {
    REQUIRE_VOBJECT();
    const DirectoryTree tree = UsersDirectory();
    SaveDirectory(tree, path("d.kxt"));
    ASSERT_EQ(cli("export-vcard " + path("d.kxt") + " " + path("d.vcf")), 0);
    const ShellRun read = Shell(kPython + " " + kScripts + "vobject_fields.py " + path("d.vcf"));
    ASSERT_EQ(read.status, 0);
    EXPECT_EQ(read.out, ExpectedReading(tree));
}

// Written back by vobject (cards sorted by name, empty properties dropped), our export imports as
// the same pair, byte for byte.
TEST_F(VCardInterop, VobjectsRewritingImportsAsTheSamePair) {
    REQUIRE_VOBJECT();
    SaveDirectory(UsersDirectory(), path("d.kxt"));
    ASSERT_EQ(cli("export-vcard " + path("d.kxt") + " " + path("d.vcf")), 0);
    ASSERT_EQ(Shell(kPython + " " + kScripts + "vobject_rewrite.py " + path("d.vcf") + " " +
                    path("r.vcf"))
                  .status,
              0);
    const std::string rewritten = ReadFileBytes(path("r.vcf"));
    ASSERT_NE(rewritten, ReadFileBytes(path("d.vcf")));
    EXPECT_EQ(rewritten.find("CATEGORIES:\r\n"), std::string::npos);
    ASSERT_EQ(cli("import-vcard " + path("r.vcf") + " " + path("copie.kxt")), 0);
    EXPECT_EQ(ReadFileBytes(path("copie.kxt")), ReadFileBytes(path("d.kxt")));
    EXPECT_EQ(ReadFileBytes(path("copie.kxd")), ReadFileBytes(path("d.kxd")));
}

// Without the extension properties too: no card is lost, and the paths still put every entry
// below its parent, filled by its own card; siblings come in the order of the cards.
TEST_F(VCardInterop, VobjectsRewritingWithoutExtensionsKeepsThePaths) {
    REQUIRE_VOBJECT();
    const DirectoryTree original = UsersDirectory();
    SaveDirectory(original, path("d.kxt"));
    ASSERT_EQ(cli("export-vcard " + path("d.kxt") + " " + path("d.vcf")), 0);
    ASSERT_EQ(Shell(kPython + " " + kScripts + "vobject_rewrite.py " + path("d.vcf") + " " +
                    path("r.vcf") + " --drop-extensions")
                  .status,
              0);
    ASSERT_EQ(cli("import-vcard " + path("r.vcf") + " " + path("copie.kxt")), 0);
    const DirectoryTree imported = LoadDirectory(path("copie.kxt"));
    const std::string outline = EncodeOutline(imported);
    // Sorted by name, A/B's card came before Paul's.
    EXPECT_NE(outline.find("Amis\r\n\tA/B\r\n\t\tZo\xEB\r\n\tPaul, Jr\r\n"), std::string::npos)
        << outline;
    std::multiset<std::string> titles;
    for (std::size_t i = 0; i < imported.EntryCount(); ++i)
        titles.insert(imported.NodeAtIndex(static_cast<long long>(i))->title());
    for (std::size_t i = 0; i < original.EntryCount(); ++i) {
        const std::string& title = original.NodeAtIndex(static_cast<long long>(i))->title();
        // The empty title, its exact form gone with the extensions, comes as its stand-in.
        EXPECT_GE(titles.count(title.empty() ? "(sans titre)" : title), std::size_t{1}) << title;
    }
    EXPECT_EQ(titles.count("Amis"), 1u);
    EXPECT_EQ(imported.topLevel(1)->record().Mail.text(), "amis@exemple.fr");
}

// A contact manager that reads a folder of cards (and refuses a card without UID) lists every
// entry of a --split folder by its UID and name.
TEST_F(VCardInterop, KhardListsASplitFolder) {
    if (!HasKhard())
        GTEST_SKIP() << "khard is not installed (scripts/setup installs it): skipped";
    const DirectoryTree tree = UsersDirectory();
    SaveDirectory(tree, path("d.kxt"));
    ASSERT_EQ(cli("export-vcard --split " + path("cartes") + " " + path("d.kxt")), 0);
    std::filesystem::create_directories(path("config/khard"));
    WriteFileBytes(path("config/khard/khard.conf"),
                   "[addressbooks]\n[[kalepo]]\npath = " + path("cartes") + "\n[general]\n");
    const std::string environment = "HOME=" + path("") + " XDG_CONFIG_HOME=" + path("config") +
                                    " XDG_DATA_HOME=" + path("data") +
                                    " XDG_CACHE_HOME=" + path("cache") + " ";
    const ShellRun listed = Shell(environment + "khard list --parsable 2>&1");
    ASSERT_EQ(listed.status, 0) << listed.out;
    std::set<std::string> expected;
    vcard::ForEachExportedCard(tree, [&](std::string_view uid, std::string_view card) {
        const std::size_t fn = card.find("\r\nFN:") + 5;
        std::string name(card.substr(fn, card.find("\r\n", fn) - fn));
        if (const auto escaped = name.find("\\,"); escaped != std::string::npos)
            name.erase(escaped, 1);
        expected.insert(std::string(uid) + "\t" + name + "\tkalepo");
    });
    std::set<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = listed.out.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.insert(listed.out.substr(start, end - start));
    EXPECT_EQ(lines, expected);
}

// A file that a Debian package ships as an example (see tests/vcard/fixtures/README.md): every
// card imports, and each name vobject reads there is a title of ours.
TEST_F(VCardInterop, ShippedExampleImportsWithTheNamesVobjectReads) {
    const std::string fixture = kFixtures + "rolo-contacts.vcf";
    const ShellRun imported = Shell(std::string(KALEPO_CLI) + " import-vcard " + fixture + " " +
                                    path("rolo.kxt") + " 2>&1");
    ASSERT_EQ(imported.status, 0) << imported.out;
    EXPECT_EQ(imported.out.substr(0, imported.out.find('\n')), "27 fiches ajoutées");
    const DirectoryTree tree = LoadDirectory(path("rolo.kxt"));
    std::set<std::string> titles;
    for (std::size_t i = 0; i < tree.EntryCount(); ++i)
        titles.insert(Cp1252ToUtf8(tree.NodeAtIndex(static_cast<long long>(i))->title()));
    REQUIRE_VOBJECT();
    const ShellRun read = Shell(kPython + " " + kScripts + "vobject_fields.py " + fixture);
    ASSERT_EQ(read.status, 0);
    std::size_t names = 0;
    for (std::size_t start = 0, end; (end = read.out.find('\n', start)) != std::string::npos;
         start = end + 1) {
        if (read.out.compare(start, 3, "fn ") == 0) {
            ++names;
            const std::string name = read.out.substr(start + 3, end - start - 3);
            EXPECT_TRUE(titles.contains(name)) << name;
        }
    }
    EXPECT_GT(names, 20u);
}

} // namespace
} // namespace kalepo
