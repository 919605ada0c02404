#include "mainwindow/stamp_completer.h"
#include "platform/path_text.h"

#include "directory/directory_error.h"

#include <QMetaObject>

namespace kalepo {

StampCompleter::StampCompleter(Done done, QObject* parent)
    : QObject(parent), done_(std::move(done)) {}

StampCompleter::~StampCompleter() {
    if (worker_.joinable())
        worker_.join();
}

void StampCompleter::complete(const QString& path, const PairStamp& stamp) {
    if (worker_.joinable())
        worker_.join();
    worker_ = std::thread([this, path, stamp] {
        PairStamp completed = stamp;
        try {
            CompleteStamp(completed, PathBytes(path));
        } catch (const DirectoryError&) {
            // A save holds the folder: the stamp goes without the bytes, which is safe.
        }
        // Posted to this object: the destructor waits for this thread, so the object is alive
        // when it is posted, and a call still queued when it goes is dropped with it.
        QMetaObject::invokeMethod(
            this, [this, path, stamp, completed] { done_(path, stamp, completed); },
            Qt::QueuedConnection);
    });
}

} // namespace kalepo
