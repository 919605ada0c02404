/*
 * Runs kalepo-sync as a child process and turns its end into a SyncOutcome. start resets the state
 * and launches the program with SyncArguments, and the password is written on standard input once
 * the process has started. Both channels are gathered into capped buffers, and done reads them
 * through ReadSyncRun unless the run was cancelled or crashed. running_ is cleared by whichever
 * end comes first, so each run emits ended() once.
 */
#include "mainwindow/sync_runner.h"

#include "cli/sync_program.h"
#include "platform/path_text.h"

#include <QCoreApplication>

#include <unistd.h>

namespace kalepo {

namespace {

// kalepo-sync's lines are few; a run that says more than this is cut, never held whole.
constexpr qsizetype kMostOutput = 1 << 20;
constexpr int kKilledWaitMs = 2000;

} // namespace

QStringList SyncArguments(const SyncRequest& request) {
    QStringList args{QStringLiteral("sync"), request.outline};
    // The account is passed only when both the address and the user are set; one without the other
    // passes neither.
    if (request.url && request.user)
        args << QStringLiteral("--url") << *request.url << QStringLiteral("--user")
             << *request.user;
    if (request.password)
        args << QStringLiteral("--password-stdin");
    if (!request.trustedCertificate.isEmpty())
        args << QStringLiteral("--trust-certificate") << request.trustedCertificate;
    if (request.dryRun)
        args << QStringLiteral("--dry-run");
    if (request.allowDeletions)
        args << QStringLiteral("--allow-deletions");
    if (request.listAddressBooks)
        args << QStringLiteral("--list-address-books");
    return args;
}

QString SyncProgram() {
    return PathText(cli::SyncProgramPath(PathBytes(QCoreApplication::applicationFilePath())));
}

SyncRunner::SyncRunner(QObject* parent) : QObject(parent) {
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    // A session of its own: without a terminal, kalepo-sync never waits for a password typed
    // there (the window asks for it instead), whether or not the window was started from one.
    process_.setChildProcessModifier([] { ::setsid(); });
    connect(&process_, &QProcess::readyReadStandardOutput, this,
            [this] { collect(QProcess::StandardOutput); });
    connect(&process_, &QProcess::readyReadStandardError, this,
            [this] { collect(QProcess::StandardError); });
    connect(&process_, &QProcess::started, this, [this] {
        // The write channel is closed even without a password, so kalepo-sync reading its standard
        // input sees the end rather than waiting.
        if (request_.password) {
            const QByteArray line = request_.password->toUtf8() + '\n';
            process_.write(line);
        }
        process_.closeWriteChannel();
    });
    connect(&process_, &QProcess::finished, this, &SyncRunner::done);
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Only a failed start ends the run here; other errors are followed by finished, which done
        // handles.
        if (error != QProcess::FailedToStart || !running_)
            return;
        running_ = false;
        outcome_ = SyncOutcome{};
        outcome_.message = QStringLiteral("Impossible de lancer %1 : %2")
                               .arg(process_.program(), process_.errorString());
        emit ended();
    });
}

SyncRunner::~SyncRunner() {
    // Disconnected first, so the kill below brings no ended() from a runner being destroyed.
    disconnect(&process_, nullptr, this, nullptr);
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(kKilledWaitMs);
    }
}

void SyncRunner::start(const QString& program, const SyncRequest& request) {
    request_ = request;
    out_.clear();
    err_.clear();
    cancelled_ = false;
    running_ = true;
    outcome_ = SyncOutcome{};
    process_.start(program, SyncArguments(request));
}

bool SyncRunner::running() const {
    return running_;
}

void SyncRunner::cancel() {
    if (!running_)
        return;
    cancelled_ = true;
    // The kill does not end the run at once: running_ stays set until done reports Cancelled when
    // finished arrives.
    process_.kill();
}

void SyncRunner::finishWithin(int ms) {
    if (!running_)
        return;
    // waitForFinished delivers finished, so done runs and ended() is emitted within this call.
    if (!process_.waitForFinished(ms)) {
        cancel();
        process_.waitForFinished(kKilledWaitMs);
    }
}

void SyncRunner::collect(QProcess::ProcessChannel channel) {
    process_.setReadChannel(channel);
    QByteArray& into = channel == QProcess::StandardOutput ? out_ : err_;
    const QByteArray got = process_.readAll();
    // Only what still fits under kMostOutput per channel is kept, and the rest is dropped; e.g.
    // with 1,048,000 bytes held and 1,000 arriving, 576 are kept.
    into.append(got.left(std::max<qsizetype>(0, kMostOutput - into.size())));
}

void SyncRunner::done(int exitCode, QProcess::ExitStatus status) {
    if (!running_)
        return;
    // Reads what is left on both channels before parsing, since the last output may not yet have
    // come through readyRead.
    collect(QProcess::StandardOutput);
    collect(QProcess::StandardError);
    running_ = false;
    if (cancelled_) {
        outcome_ = SyncOutcome{};
        outcome_.end = SyncEnd::Cancelled;
    } else if (status == QProcess::CrashExit) {
        outcome_ = SyncOutcome{};
        outcome_.message = QStringLiteral("La synchronisation s'est arrêtée avant la fin.");
    } else {
        // Listing address books also reports on the standard output, so it is read like a dry run.
        const bool onStandardOutput = request_.dryRun || request_.listAddressBooks;
        outcome_ = ReadSyncRun(exitCode, QString::fromUtf8(out_), QString::fromUtf8(err_),
                               onStandardOutput);
    }
    emit ended();
}

} // namespace kalepo
