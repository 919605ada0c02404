#pragma once
// For the start-up benchmark's windows: at the first paint of the watched widget, writes the
// monotonic clock's reading in nanoseconds to standard output and ends the process at once, so
// that the launching benchmark reads how long the launch took to the first paint.

#include <QEvent>
#include <QObject>
#include <QTreeView>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace kalepo::bench {

class FirstPaintExit : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // Let the paint happen, then stop: the clock is read once it is done.
            const bool handled = watched->event(event);
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            ::_exit(0);
            return handled;
        }
        return false;
    }
};

// Ends the process at the first paint of the window's tree ("treev"): the one measure both
// Kalepo windows of the start-up benchmark are taken by.
inline void ExitAtFirstPaintOfTree(QWidget& window) {
    static FirstPaintExit firstPaint;
    window.findChild<QTreeView*>(QStringLiteral("treev"))
        ->viewport()
        ->installEventFilter(&firstPaint);
}

} // namespace kalepo::bench
