#pragma once
// Tells the window when the pair it shows may have been changed by another program. The files
// and their folder are watched: sync tools and our own saves put a new file in place by a rename,
// which a watch on the file alone stops seeing. A burst of changes (a save's two renames, a sync
// tool writing both files) is told once, when the folder has been quiet for a moment.

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace kalepo {

class PairWatcher : public QObject {
    Q_OBJECT
public:
    explicit PairWatcher(QObject* parent = nullptr);

    // Watches the pair of this outline file; an empty path stops watching.
    void watch(const QString& outlinePath);
    // Tells again after the quiet moment, even without a new change (a check that had to wait).
    void retryLater();

    // How long the folder must be quiet before mayHaveChanged is raised.
    static constexpr int kQuietMs = 300;

signals:
    void mayHaveChanged();

private:
    void changeSeen();
    void watchFiles();

    QFileSystemWatcher watcher_;
    QTimer quiet_;
    QString outline_;
    QString records_;
};

} // namespace kalepo
