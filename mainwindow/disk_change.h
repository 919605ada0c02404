#pragma once
// What a save of the directory on screen does when another program may have changed its pair:
// the rules, as plain functions, and the question that lets the user decide.

#include <QString>

namespace kalepo {

// Who asked for the save.
enum class SaveOccasion {
    Command,    // "&Sauver": the user asked for it
    Automatic,  // before "&Charger" and "&Nouveau", and at the close
    SessionEnd, // the desktop session ends: no question can be asked
};

enum class SaveStep {
    Write,    // write the window's tree over the pair
    Skip,     // write nothing: the pair on disk stays as it is
    Ask,      // let the user choose (AskAboutChangedPair)
    KeepBoth, // save the window's tree beside the pair, as a new pair
};

// `changedOnDisk`: another program saved the pair since the window loaded or saved it.
// `changedInWindow`: the window's tree holds what the pair does not: it was changed since (or
// the pair is gone, which the caller counts as unchanged on disk: writing it again loses
// nobody's work).
SaveStep StepFor(bool changedOnDisk, bool changedInWindow, SaveOccasion occasion);

enum class ChangedPairChoice {
    Overwrite, // the window's version replaces the other program's
    KeepBoth,  // the window's version is saved beside it as a new pair
    Back,      // nothing is saved; the command stops and the window stays as it is
};

// Asks through Dialogs() what to do with the window's changes to `outlinePath`, which another
// program has changed meanwhile. The buttons: keep both (the default), overwrite, back; Escape
// or closing the box goes back to the window.
ChangedPairChoice AskAboutChangedPair(const QString& outlinePath);

// The texts of that question, for the README and the tests.
QString ChangedPairQuestion(const QString& outlinePath);
QString OverwriteButton();
QString KeepBothButton();
QString BackButton();

} // namespace kalepo
