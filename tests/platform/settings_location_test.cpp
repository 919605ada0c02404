#include "platform/settings_location.h"

#include "other_user.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace kalepo {
namespace {

using testing_support::AsOtherUser;
using testing_support::SetMode;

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
    ASSERT_TRUE(SetMode(root.path(), 0755));
    const QString program = root.filePath(QStringLiteral("bin"));
    const QString config = root.filePath(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(program));
    if (c.fileBesideProgram) {
        QFile file(QDir(program).filePath(QStringLiteral("kalepo.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(SetMode(program, c.programFolderWritable ? 0777 : 0555));

    QString chosen;
    {
        AsOtherUser nobody;
        chosen = ChooseSettingsFilePath(program, config);
    }
    ASSERT_TRUE(SetMode(program, 0755));

    const QString folder = c.expectBesideProgram ? program : config;
    EXPECT_EQ(chosen, QDir(folder).filePath(QStringLiteral("kalepo.ini")));
}

INSTANTIATE_TEST_SUITE_P(Folders, SettingsLocation,
                         ::testing::Values(LocationCase{"WritableFolder", false, true, true},
                                           LocationCase{"ExistingFile", true, false, true},
                                           LocationCase{"Both", true, true, true},
                                           LocationCase{"Neither", false, false, false}));

} // namespace
} // namespace kalepo
