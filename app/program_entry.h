#pragma once
// What the program does before its window exists.

namespace kalepo {

class SingleInstance;

// True when another copy of the program runs: the user is told, and this copy must end without
// touching anything. Otherwise this copy now holds the lock until it ends.
bool AnotherInstanceRuns(SingleInstance& instance);

// Qt's own texts (file dialogs, standard buttons) in French, where the translations are installed.
void UseFrenchQtTexts();

} // namespace kalepo
