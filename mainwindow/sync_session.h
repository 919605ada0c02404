#pragma once
// What the window keeps of its syncs (tform1_sync.cpp): the sync under way and what it is for,
// the passwords typed this session, the automatic syncs' settings and timer, and the status
// bar's progress with its "Annuler".

#include "mainwindow/sync_runner.h"
#include "mainwindow/sync_settings.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

class QAction;
class QWidget;

namespace kalepo {

// Who asked for a sync: the user may be asked questions; a sync the timer started asks nothing
// and says in the status bar what it needs.
enum class SyncCaller { User, AfterLoad, Timer };

// One sync, through the runs of kalepo-sync it takes: a dry run first, then again once a
// certificate is trusted, a password typed or deletions allowed.
struct SyncPlan {
    SyncCaller caller = SyncCaller::User;
    QString url; // the account it runs for
    QString user;
    bool newAccount = false; // handed to kalepo-sync until a real run keeps it beside the pair
    bool firstSync = false;  // a dry run first: asked before the real run when it brings entries
    bool keepPassword = false;
    bool passwordAskedAgain = false;
    QString trustedCertificate;
    bool allowDeletions = false;
};

class SyncSession : public QObject {
public:
    explicit SyncSession(QObject* parent) : QObject(parent), runner(new SyncRunner(this)) {}

    static QString PasswordKey(const QString& url, const QString& user) {
        return user + QLatin1Char('\n') + url;
    }

    SyncRunner* runner;
    QString program;
    std::optional<SyncPlan> plan; // a sync under way: a run, or a question between two runs
    // Typed this session, by account; never written anywhere.
    QHash<QString, QString> passwords;
    AutoSync autoSync;
    QTimer periodic;
    QWidget* progress = nullptr; // made at the first sync
    // The items greyed out while a sync runs, and whether they were enabled before.
    QList<std::pair<QAction*, bool>> heldItems;
    // Called once, when the window is first shown (the access password, if any, was given).
    std::function<void()> firstShown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kalepo
