#pragma once
// What the program does before its window exists.

#include <QByteArray>
#include <QByteArrayList>

#include <functional>

namespace kalepo {

class SingleInstance;
class TForm1;

// The whole program: the application, the single-instance check, the window loaded with the last
// directory, and the event loop; its exit status. `beforeShow`, when given, sees the window just
// before it is first shown (the start-up benchmark watches for its first paint there).
int RunProgram(int argc, char** argv, const std::function<void(TForm1&)>& beforeShow = {});

// The directory named on the command line (`kalepo amis.kxt`, as the file manager starts it),
// as a full path in the file system's bytes, just as the arguments (the program's own `argv`)
// hold it, so that a name in any encoding still names its file; empty when none is named.
// Arguments after the first are left alone.
QByteArray FileArgument(const QByteArrayList& arguments);

// True when another copy of the program runs: this copy must end without touching anything.
// With a file named (a full path, as the file system's bytes), the running copy is asked to open
// it and come to the front, and this copy ends quietly once it has taken it; the user is told
// "Kalepo est déjà en fonction !" when no file is named or the running copy did not take it
// (it then never opens it). Otherwise this copy now holds the lock until it ends, or runs
// without one when no private folder may hold it, and says so.
bool AnotherInstanceRuns(SingleInstance& instance, const QByteArray& fileToOpen = QByteArray());

// Qt's own texts (file dialogs, standard buttons) in French, where the translations are installed.
void UseFrenchQtTexts();

} // namespace kalepo
