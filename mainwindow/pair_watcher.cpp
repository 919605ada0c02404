#include "mainwindow/pair_watcher.h"

#include "directory/directory_file.h"

#include <QFileInfo>

namespace kalepo {

PairWatcher::PairWatcher(QObject* parent) : QObject(parent) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(kQuietMs);
    connect(&quiet_, &QTimer::timeout, this, &PairWatcher::mayHaveChanged);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &PairWatcher::changeSeen);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &PairWatcher::changeSeen);
}

void PairWatcher::watch(const QString& outlinePath) {
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    quiet_.stop();
    outline_ = outlinePath;
    records_.clear();
    if (outlinePath.isEmpty())
        return;
    records_ = QString::fromStdString(RecordFilePath(outlinePath.toStdString()));
    watcher_.addPath(QFileInfo(outlinePath).absolutePath());
    watchFiles();
}

void PairWatcher::watchFiles() {
    // A file replaced by a rename is a new file: it is watched anew (adding a watched path again
    // does nothing).
    for (const QString& path : {outline_, records_}) {
        if (QFileInfo::exists(path) && !watcher_.files().contains(path))
            watcher_.addPath(path);
    }
}

void PairWatcher::changeSeen() {
    watchFiles();
    quiet_.start(kQuietMs); // from the last change of a burst
}

void PairWatcher::retryLater() {
    if (!outline_.isEmpty())
        quiet_.start(1000);
}

} // namespace kalepo
