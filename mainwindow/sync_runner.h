#pragma once
// One run of kalepo-sync for the window, as a process of its own: the window's thread only starts
// it and reads what it said, so the window never waits on the network. The password goes through
// the process's standard input, never on its command line. A run killed at any point resumes at
// the next one (kalepo-sync keeps its state after every change on the server).

#include "mainwindow/sync_outcome.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace kalepo {

struct SyncRequest {
    QString outline; // the pair's .kxt
    // The account, when the window sets it (a new one, or another address or user): kept by
    // kalepo-sync in the state beside the pair once a real run succeeds.
    std::optional<QString> url;
    std::optional<QString> user;
    // Nothing: kalepo-sync looks in the desktop's secret store, and says so when there is none.
    std::optional<QString> password;
    QString trustedCertificate; // SHA-256 hex; empty: only the system's store
    bool dryRun = false;
    bool allowDeletions = false;
    // Only the account's address books, "URL<tab>NAME" a line on the standard output (the
    // outcome's lines); nothing synced, nothing written.
    bool listAddressBooks = false;
};

// kalepo-sync's arguments for the request: never the password.
QStringList SyncArguments(const SyncRequest& request);

// The kalepo-sync beside this program or in its library folder; empty when there is none.
QString SyncProgram();

class SyncRunner : public QObject {
    Q_OBJECT
public:
    explicit SyncRunner(QObject* parent = nullptr);
    // Kills a run still going.
    ~SyncRunner() override;

    void start(const QString& program, const SyncRequest& request);
    bool running() const;
    // Kills the run; ended() follows with SyncEnd::Cancelled.
    void cancel();
    // Waits at most `ms` for the run to end by itself, then kills it. For the close, which may
    // not wait long; ended() follows as usual.
    void finishWithin(int ms);

    const SyncOutcome& outcome() const { return outcome_; }
    const SyncRequest& request() const { return request_; }

signals:
    void ended();

private:
    void collect(QProcess::ProcessChannel channel);
    void done(int exitCode, QProcess::ExitStatus status);

    QProcess process_;
    SyncRequest request_;
    QByteArray out_;
    QByteArray err_;
    bool cancelled_ = false;
    bool running_ = false;
    SyncOutcome outcome_;
};

} // namespace kalepo
