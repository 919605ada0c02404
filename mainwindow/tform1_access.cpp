// The access password: asked for before the window is first shown, and set, changed or cleared
// with "&Mot de passe". The settings file holds it ([User] "PW"); nothing keeps it in memory.

#include "mainwindow/tform1.h"

#include "access/access_password.h"

#include <QCoreApplication>

namespace kalepo {

namespace {

const QString kUserSection = QStringLiteral("User");
const QString kPasswordKey = QStringLiteral("PW");
const QString kPasswordsDiffer =
    QStringLiteral("Les deux mots de passe sont différents : mot de passe inchangé.");

} // namespace

void TForm1::connectAccess() {
    connect(ui.Motdepasse1, &QAction::triggered, this, &TForm1::Motdepasse1Click);
}

void TForm1::setVisible(bool visible) {
    // The question comes before the window is first seen; a refused window is never shown.
    if (visible && !accessAsked_) {
        accessAsked_ = true;
        if (!FormShow())
            return;
    }
    QMainWindow::setVisible(visible);
}

bool TForm1::FormShow() {
    const QString stored = settings_.readString(kUserSection, kPasswordKey);
    QString answer;
    if (!stored.isEmpty())
        answer =
            Dialogs().inputBox(QStringLiteral("Kalepo : Accès protégé"),
                               QStringLiteral("Mot de passe : "), QString(), InputEcho::Masked);
    if (PasswordMatches(answer, stored))
        return true;
    Dialogs().notice(MessageKind::Error, QStringLiteral("Accès refusé, mot de passe incorrect"));
    // The program ends as soon as its event loop runs, without the close sequence: nothing is
    // asked, saved or written.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
    return false;
}

void TForm1::Motdepasse1Click() {
    const QString caption = QStringLiteral("Kalepo : Saisie du mot de passe");
    const QString stored = settings_.readString(kUserSection, kPasswordKey);
    if (!stored.isEmpty()) {
        const QString current = Dialogs().inputBox(
            caption, QStringLiteral("Mot de passe actuel : "), QString(), InputEcho::Masked);
        if (!PasswordMatches(current, stored)) {
            Dialogs().notice(MessageKind::Error, QStringLiteral("Mot de passe erroné."));
            return;
        }
    }
    const QString chosen = Dialogs().inputBox(caption, QStringLiteral("Nouveau mot de passe : "),
                                              QString(), InputEcho::Masked);
    // A masked password typed once could hold a typo that locks the user out at the next start:
    // a new password is typed twice, and nothing changes unless both agree. Clearing the
    // password locks nobody out, so an empty answer is not asked again.
    if (!chosen.isEmpty()) {
        const QString confirmed = Dialogs().inputBox(
            caption, QStringLiteral("Confirmer le mot de passe : "), QString(), InputEcho::Masked);
        if (confirmed != chosen) {
            Dialogs().notice(MessageKind::Error, kPasswordsDiffer);
            return;
        }
    }
    const std::optional<QString> value = StoredPassword(chosen);
    if (!value) {
        ShowError(QStringLiteral("Mémoire insuffisante"));
        return;
    }
    // Written before the user is told that the password is cleared, so that a file that cannot
    // be written is never reported as done.
    if (!settings_.writeString(kUserSection, kPasswordKey, *value)) {
        ShowError(QStringLiteral("Impossible d'écrire dans %1").arg(settings_.path()));
        return;
    }
    if (chosen.isEmpty())
        Dialogs().notice(MessageKind::Information, QStringLiteral("Mot de passe effacé."));
}

} // namespace kalepo
