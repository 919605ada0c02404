#pragma once
// What the program does before its window exists.

#include <QString>
#include <QStringList>

namespace kalepo {

class SingleInstance;

// The directory named on the command line (`kalepo amis.kxt`, as the file manager starts it),
// as a full path; empty when none is named. Arguments after the first are left alone.
QString FileArgument(const QStringList& arguments);

// True when another copy of the program runs: this copy must end without touching anything.
// With a file named, the running copy is asked to open it and come to the front; the user is
// told "Kalepo est déjà en fonction !" when no file is named or the running copy cannot be
// reached. Otherwise this copy now holds the lock until it ends.
bool AnotherInstanceRuns(SingleInstance& instance, const QString& fileToOpen = QString());

// Qt's own texts (file dialogs, standard buttons) in French, where the translations are installed.
void UseFrenchQtTexts();

} // namespace kalepo
