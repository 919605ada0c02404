#pragma once
// What the program does before its window exists.

#include <functional>

namespace kalepo {

class SingleInstance;
class TForm1;

// The whole program: the application, the single-instance check, the window loaded with the last
// directory, and the event loop; its exit status. `beforeShow`, when given, sees the window just
// before it is first shown (the start-up benchmark watches for its first paint there).
int RunProgram(int argc, char** argv, const std::function<void(TForm1&)>& beforeShow = {});

// True when another copy of the program runs: the user is told, and this copy must end without
// touching anything. Otherwise this copy now holds the lock until it ends.
bool AnotherInstanceRuns(SingleInstance& instance);

// Qt's own texts (file dialogs, standard buttons) in French, where the translations are installed.
void UseFrenchQtTexts();

} // namespace kalepo
