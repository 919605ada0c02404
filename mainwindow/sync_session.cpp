/*
 * Calls firstShown once, on the first Show event of the widget being filtered, and then stops
 * filtering it.
 */
#include "mainwindow/sync_session.h"

#include <QEvent>

namespace kalepo {

bool SyncSession::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && firstShown) {
        watched->removeEventFilter(this);
        auto once = std::exchange(firstShown, nullptr);
        once();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kalepo
