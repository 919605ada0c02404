#pragma once
// Where the settings file lives. Beside the program, as the program has always kept it, when
// it is already there or can be made there; in the user's configuration folder when the
// program is installed for the whole machine, or its folder is not writable.

#include <QString>
#include <QStringList>

namespace kalepo {

// The folders that installed programs are started from: the usual system ones and the one this
// build installs into. A program started from one of them is shared by every user of the
// machine, so its folder is never the place for one user's settings, not even for root, who
// could write there.
QStringList SystemProgramFolders();

// "kalepo.ini" in the configuration folder when the program's folder is one of systemFolders
// (by its real path, so a link to it counts too). Otherwise in the program's folder when a file
// of that name exists there or the folder is writable by this process, and in the configuration
// folder when neither holds.
QString ChooseSettingsFilePath(const QString& programFolder, const QString& configFolder,
                               const QStringList& systemFolders = SystemProgramFolders());

// The rule above for this program: its own folder and the user's configuration folder for it
// (QStandardPaths::AppConfigLocation), which is created when it is the one chosen.
QString SettingsFilePath();

} // namespace kalepo
