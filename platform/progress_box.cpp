/*
 * Keeps a modal progress dialog that is shown at once and that a long job polls: each poll updates
 * the bar and lets pending events through, at most every 40 ms.
 */
#include "platform/progress_box.h"

#include "platform/user_dialogs.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace kalepo {

namespace {
constexpr qint64 kEventsEveryMs = 40;
}

ProgressBox::ProgressBox(QWidget* parent, const QString& label)
    : dialog_(label, QStringLiteral("Annuler"), 0, 1, parent) {
    dialog_.setObjectName(QStringLiteral("progressBox"));
    dialog_.setWindowTitle(ApplicationTitle());
    dialog_.setWindowModality(Qt::ApplicationModal);
    dialog_.setAutoReset(false);
    dialog_.setAutoClose(false);
    dialog_.setMinimumDuration(0);
    // Shown at once: only a shown modal box keeps the events let through away from the window.
    dialog_.show();
}

bool ProgressBox::carryOn(std::size_t done, std::size_t total) {
    // The timer starts invalid, so the first call always updates.
    if (!sinceEvents_.isValid() || sinceEvents_.elapsed() >= kEventsEveryMs) {
        constexpr std::size_t kMost = std::numeric_limits<int>::max();
        // The bar's range is int: a total of 0 gives maximum 1, and counts beyond int's largest
        // value are held to it.
        dialog_.setMaximum(static_cast<int>(std::clamp<std::size_t>(total, 1, kMost)));
        dialog_.setValue(static_cast<int>(std::min(done, kMost)));
        QCoreApplication::processEvents();
        sinceEvents_.restart();
    }
    return !dialog_.wasCanceled();
}

} // namespace kalepo
