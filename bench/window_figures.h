#pragma once
// What the window benchmarks measure: time on Qt's clock, and paints.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

#include <functional>

namespace kalepo::bench {

inline double Milliseconds(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Counts the paints of the widget it filters: the end of a command is its first painted result.
class Paints : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
    int count = 0;
};

// From the command to the widget that `paints` filters painted again.
inline double MillisecondsToPaint(const Paints& paints, const std::function<void()>& command) {
    const int before = paints.count;
    QElapsedTimer clock;
    clock.start();
    command();
    while (paints.count == before)
        QApplication::processEvents();
    return Milliseconds(clock);
}

} // namespace kalepo::bench
