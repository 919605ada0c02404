/*
 * Checks where ChooseSettingsFilePath puts kalepo.ini. The file goes beside the program when the
 * running user may write in the program's folder or the file is already there, and in the config
 * folder otherwise. It never goes beside a program in a listed system folder, even one reached
 * through a symbolic link. Each case builds a fresh temporary tree holding a bin folder and a
 * config path, sets up the file and the permissions, makes the call and compares the path it gets
 * back.
 */
#include "platform/settings_location.h"

#include "other_user.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace kalepo {
namespace {

using testing_support::AsOtherUser;
using testing_support::SetMode;

// One case of the folder rule; expectBesideProgram is the answer the other two flags should lead
// to.
struct LocationCase {
    const char* name;
    bool fileBesideProgram;
    bool programFolderWritable;
    bool expectBesideProgram;
};

// Names the case in test names and failure messages.
void PrintTo(const LocationCase& c, std::ostream* out) {
    *out << c.name;
}

class SettingsLocation : public ::testing::TestWithParam<LocationCase> {};

TEST_P(SettingsLocation, BesideTheProgramWhenPossible) {
    const LocationCase& c = GetParam();
    QTemporaryDir root;
    // Opens the root so that the identity used below can reach bin through it.
    ASSERT_TRUE(SetMode(root.path(), 0755));
    const QString program = root.filePath(QStringLiteral("bin"));
    const QString config = root.filePath(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(program));
    if (c.fileBesideProgram) {
        QFile file(QDir(program).filePath(QStringLiteral("kalepo.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Set only after the file is made, so the file can still be created in the read-only cases;
    // 0777 lets anyone write new files there, 0555 only lets them read and enter.
    ASSERT_TRUE(SetMode(program, c.programFolderWritable ? 0777 : 0555));

    QString chosen;
    {
        // The choice is made while `nobody` is alive, so the permission bits set above are what it
        // sees.
        AsOtherUser nobody;
        chosen = ChooseSettingsFilePath(program, config);
    }
    // Writable again before QTemporaryDir cleans up, since a file inside a folder without write
    // permission cannot be removed.
    ASSERT_TRUE(SetMode(program, 0755));

    // For example, ExistingFile has a file in a 0555 folder and still expects the path beside the
    // program, because an existing file is kept even where no new file could be made.
    const QString folder = c.expectBesideProgram ? program : config;
    EXPECT_EQ(chosen, QDir(folder).filePath(QStringLiteral("kalepo.ini")));
}

// Only Neither, with no file and a read-only folder, falls back to the config folder.
INSTANTIATE_TEST_SUITE_P(Folders, SettingsLocation,
                         ::testing::Values(LocationCase{"WritableFolder", false, true, true},
                                           LocationCase{"ExistingFile", true, false, true},
                                           LocationCase{"Both", true, true, true},
                                           LocationCase{"Neither", false, false, false}));

// An installed program's folder, even one its user may write to (root and /usr/bin), never
// takes the settings; any other folder keeps the rule above, whoever runs the program.
struct InstalledCase {
    const char* name;
    bool listedAsSystemFolder;
    bool reachedThroughLink;
    bool fileBesideProgram;
    bool expectBesideProgram;
};

void PrintTo(const InstalledCase& c, std::ostream* out) {
    *out << c.name;
}

class InstalledProgram : public ::testing::TestWithParam<InstalledCase> {};

TEST_P(InstalledProgram, SettingsInTheUsersFolder) {
    const InstalledCase& c = GetParam();
    QTemporaryDir root;
    const QString program = root.filePath(QStringLiteral("bin"));
    const QString link = root.filePath(QStringLiteral("link-to-bin"));
    const QString config = root.filePath(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(program));
    ASSERT_TRUE(QFile::link(program, link));
    if (c.fileBesideProgram) {
        QFile file(QDir(program).filePath(QStringLiteral("kalepo.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // When listed, the system folders are /usr/bin and this bin folder itself; otherwise the list
    // is empty and only the plain rule applies.
    const QStringList systemFolders =
        c.listedAsSystemFolder ? QStringList{QStringLiteral("/usr/bin"), program} : QStringList{};

    // link-to-bin points at bin, so SystemFolderThroughLink only passes if the link is resolved
    // before the path is compared with the list; the expected path is built from the started path,
    // not from bin.
    const QString started = c.reachedThroughLink ? link : program;
    const QString chosen = ChooseSettingsFilePath(started, config, systemFolders);

    const QString folder = c.expectBesideProgram ? started : config;
    EXPECT_EQ(chosen, QDir(folder).filePath(QStringLiteral("kalepo.ini")));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, InstalledProgram,
    ::testing::Values(InstalledCase{"BuildFolder", false, false, false, true},
                      InstalledCase{"BuildFolderWithFile", false, false, true, true},
                      InstalledCase{"SystemFolder", true, false, false, false},
                      InstalledCase{"SystemFolderWithFile", true, false, true, false},
                      InstalledCase{"SystemFolderThroughLink", true, true, false, false}));

// The folders a package puts programs in, as the machine has them (/bin is a link on most).
TEST(SystemProgramFolders, UsualOnesCount) {
    // A folder missing on this machine is skipped; the two-argument call uses the function's own
    // system-folder list, and /cfg only names a path to be returned.
    for (const char* folder : {"/usr/bin", "/bin"}) {
        if (!QFileInfo::exists(QString::fromLatin1(folder)))
            continue;
        EXPECT_EQ(ChooseSettingsFilePath(QString::fromLatin1(folder), QStringLiteral("/cfg")),
                  QStringLiteral("/cfg/kalepo.ini"))
            << folder;
    }
}

} // namespace
} // namespace kalepo
