#pragma once
// Reads the bytes of a pair for the stamp a load left without them, on a thread of its own: the
// fingerprint of a large directory takes as long as reading it, and the window must keep
// answering meanwhile. The result comes back on the window's thread.

#include "directory/pair_stamp.h"

#include <QObject>
#include <QString>

#include <functional>
#include <thread>

namespace kalepo {

class StampCompleter : public QObject {
    Q_OBJECT
public:
    // `done` is called on the thread this object lives in, with the stamp as it was handed over
    // and as completed (unchanged where the files could not be told the same).
    using Done = std::function<void(const QString& path, const PairStamp& before,
                                    const PairStamp& after)>;
    StampCompleter(Done done, QObject* parent);
    // Waits for a reading still going on: the window is closing.
    ~StampCompleter() override;

    void complete(const QString& path, const PairStamp& stamp);

private:
    Done done_;
    std::thread worker_;
};

} // namespace kalepo
