/*
 * Gives the captions of the four message kinds and the application title, and keeps the one
 * UserDialogs object in use in a function-local static. Dialogs() creates a QtUserDialogs there on
 * its first call when nothing is installed; SetDialogs swaps another in and hands the former back.
 */
#include "platform/user_dialogs.h"

#include "platform/qt_user_dialogs.h"

#include <QGuiApplication>

namespace kalepo {

QString CaptionOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Warning:
        return QStringLiteral("Avertissement");
    case MessageKind::Error:
        return QStringLiteral("Erreur");
    case MessageKind::Information:
        return QStringLiteral("Information");
    case MessageKind::Confirmation:
        return QStringLiteral("Confirmation");
    }
    // Reached only for a value outside the four enumerators, such as one cast from an integer.
    return {};
}

QString ApplicationTitle() {
    const QString title = QGuiApplication::applicationDisplayName();
    return title.isEmpty() ? QStringLiteral("Kalepo") : title;
}

namespace {

std::unique_ptr<UserDialogs>& Installed() {
    static std::unique_ptr<UserDialogs> dialogs;
    return dialogs;
}

} // namespace

UserDialogs& Dialogs() {
    auto& dialogs = Installed();
    if (!dialogs)
        dialogs = std::make_unique<QtUserDialogs>();
    return *dialogs;
}

std::unique_ptr<UserDialogs> SetDialogs(std::unique_ptr<UserDialogs> dialogs) {
    // After the swap `dialogs` holds the former object, which is null if Dialogs() was never
    // called; installing null makes the next Dialogs() create a new QtUserDialogs.
    std::swap(Installed(), dialogs);
    return dialogs;
}

} // namespace kalepo
