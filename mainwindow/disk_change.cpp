#include "mainwindow/disk_change.h"

#include "platform/user_dialogs.h"

#include <QFileInfo>

namespace kalepo {

SaveStep StepFor(bool changedOnDisk, bool changedInWindow, SaveOccasion occasion) {
    if (!changedOnDisk) {
        // The pair on disk is the window's own: an automatic save of an unchanged tree would
        // write the same directory again, so it writes nothing. The user's "&Sauver" writes.
        if (occasion == SaveOccasion::Command || changedInWindow)
            return SaveStep::Write;
        return SaveStep::Skip;
    }
    if (!changedInWindow) {
        // The window holds nothing the other program's version lacks: that version stays. A
        // "&Sauver" asked for by the user is the one case to ask about.
        return occasion == SaveOccasion::Command ? SaveStep::Ask : SaveStep::Skip;
    }
    // Both sides changed: nobody's work is thrown away without the user's word, and where no
    // word can be had, both are kept.
    return occasion == SaveOccasion::SessionEnd ? SaveStep::KeepBoth : SaveStep::Ask;
}

QString ChangedPairQuestion(const QString& outlinePath) {
    return QStringLiteral("Le fichier %1 a été modifié par un autre programme.\n"
                          "Que faire des modifications faites dans Kalepo ?")
        .arg(QFileInfo(outlinePath).fileName());
}

QString OverwriteButton() {
    return QStringLiteral("&Remplacer l'autre version");
}

QString KeepBothButton() {
    return QStringLiteral("&Garder les deux");
}

QString BackButton() {
    return QStringLiteral("Re&tour");
}

ChangedPairChoice AskAboutChangedPair(const QString& outlinePath) {
    // Keeping both is the default button: Enter loses nobody's work.
    switch (Dialogs().choice(MessageKind::Confirmation, ChangedPairQuestion(outlinePath),
                             {KeepBothButton(), OverwriteButton(), BackButton()})) {
    case 0:
        return ChangedPairChoice::KeepBoth;
    case 1:
        return ChangedPairChoice::Overwrite;
    default:
        return ChangedPairChoice::Back;
    }
}

} // namespace kalepo
