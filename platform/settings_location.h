#pragma once
// Where the settings file lives. Beside the program, as the program has always kept it, when
// it is already there or can be made there; an installed program's folder is not writable,
// so the user's configuration folder takes it then.

#include <QString>

namespace kalepo {

// "kalepo.ini" in the program's folder when a file of that name exists there or the folder is
// writable by this process; otherwise in the configuration folder.
QString ChooseSettingsFilePath(const QString& programFolder, const QString& configFolder);

// The rule above for this program: its own folder and the user's configuration folder for it
// (QStandardPaths::AppConfigLocation), which is created when it is the one chosen.
QString SettingsFilePath();

} // namespace kalepo
