#pragma once
// What the program does before its window exists.

#include <QString>
#include <QStringList>

#include <functional>

namespace kalepo {

class SingleInstance;
class TForm1;

// The whole program: the application, the single-instance check, the window loaded with the last
// directory, and the event loop; its exit status. `beforeShow`, when given, sees the window just
// before it is first shown (the start-up benchmark watches for its first paint there).
int RunProgram(int argc, char** argv, const std::function<void(TForm1&)>& beforeShow = {});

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
