#include "output/print_progress.h"

#include "platform/user_dialogs.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace kalepo {

namespace {
constexpr qint64 kEventsEveryMs = 40;
}

PrintProgress::PrintProgress(QWidget* parent)
    : dialog_(QStringLiteral("Impression…"), QStringLiteral("Annuler"), 0, 1, parent) {
    dialog_.setWindowTitle(ApplicationTitle());
    dialog_.setWindowModality(Qt::ApplicationModal);
    dialog_.setAutoReset(false);
    dialog_.setAutoClose(false);
    dialog_.setMinimumDuration(0);
    // Shown at once: the job may let events through from its first line on, and only a shown
    // modal box keeps them away from the other windows.
    dialog_.show();
}

bool PrintProgress::carryOn(std::size_t done, std::size_t total) {
    if (!sinceEvents_.isValid() || sinceEvents_.elapsed() >= kEventsEveryMs) {
        constexpr std::size_t kMost = std::numeric_limits<int>::max();
        dialog_.setMaximum(static_cast<int>(std::clamp<std::size_t>(total, 1, kMost)));
        dialog_.setValue(static_cast<int>(std::min(done, kMost)));
        QCoreApplication::processEvents();
        sinceEvents_.restart();
    }
    return !dialog_.wasCanceled();
}

} // namespace kalepo
