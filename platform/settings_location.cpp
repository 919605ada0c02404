/*
 * Decides where kalepo.ini lives. ChooseSettingsFilePath takes the program, configuration and
 * system folders as arguments, so any layout can be checked, and SettingsFilePath feeds it this
 * process's real folders and makes the configuration folder when that is the one chosen.
 */
#include "platform/settings_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

namespace kalepo {

namespace {

const QString kFileName = QStringLiteral("kalepo.ini");

// Asked of the effective user, the one that would write the file (QFileInfo asks the real one).
bool FolderWritable(const QString& folder) {
    // W_OK with X_OK because making a file in a folder also needs the right to search it.
    return faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool IsSystemProgramFolder(const QString& folder, const QStringList& systemFolders) {
    // A missing folder has no canonical path and so never counts as a system one; links are
    // resolved, so a /bin that links to /usr/bin matches either name.
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty())
        return false;
    for (const QString& systemFolder : systemFolders)
        if (QFileInfo(systemFolder).canonicalFilePath() == real)
            return true;
    return false;
}

} // namespace

QStringList SystemProgramFolders() {
    QStringList folders{QStringLiteral("/usr/bin"), QStringLiteral("/bin"),
                        QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/games"),
                        QStringLiteral("/usr/local/games")};
#ifdef KALEPO_INSTALL_BINDIR
    folders.append(QStringLiteral(KALEPO_INSTALL_BINDIR));
#endif
    return folders;
}

QString ChooseSettingsFilePath(const QString& programFolder, const QString& configFolder,
                               const QStringList& systemFolders) {
    if (IsSystemProgramFolder(programFolder, systemFolders))
        return QDir(configFolder).filePath(kFileName);
    const QString besideProgram = QDir(programFolder).filePath(kFileName);
    // An existing file is kept even in a folder that is no longer writable, so the settings
    // already there are still read.
    if (QFile::exists(besideProgram) || FolderWritable(programFolder))
        return besideProgram;
    return QDir(configFolder).filePath(kFileName);
}

QString SettingsFilePath() {
    const QString configFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const QString path =
        ChooseSettingsFilePath(QCoreApplication::applicationDirPath(), configFolder);
    // The configuration folder is made only when it was chosen, recognised by rebuilding the same
    // path.
    if (path == QDir(configFolder).filePath(kFileName))
        QDir().mkpath(configFolder);
    return path;
}

} // namespace kalepo
