#include "platform/settings_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

namespace kalepo {

namespace {

const QString kFileName = QStringLiteral("kalepo.ini");

// Asked of the effective user, the one that would write the file (QFileInfo asks the real one).
bool FolderWritable(const QString& folder) {
    return faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace

QString ChooseSettingsFilePath(const QString& programFolder, const QString& configFolder) {
    const QString besideProgram = QDir(programFolder).filePath(kFileName);
    if (QFile::exists(besideProgram) || FolderWritable(programFolder))
        return besideProgram;
    return QDir(configFolder).filePath(kFileName);
}

QString SettingsFilePath() {
    const QString configFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const QString path =
        ChooseSettingsFilePath(QCoreApplication::applicationDirPath(), configFolder);
    if (path == QDir(configFolder).filePath(kFileName))
        QDir().mkpath(configFolder);
    return path;
}

} // namespace kalepo
