/*
 * Files a password in the desktop's secret store by running secret-tool, found on the PATH,
 * without blocking the caller. The lookup keys go on the tool's command line and the password on
 * its standard input. done gets true only for a normal exit with code 0, and false when the tool
 * is missing or fails to start. A one-minute timer kills a tool that hangs, and that run then ends
 * through finished with false.
 */
#include "mainwindow/sync_secret_store.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

namespace kalepo {

namespace {

// A store that does not answer (locked, its prompt never answered) is given up on.
constexpr int kStoreWaitMs = 60'000;

QString SecretTool() {
    return QStandardPaths::findExecutable(QStringLiteral("secret-tool"));
}

} // namespace

bool SecretStoreAvailable() {
    return !SecretTool().isEmpty();
}

void KeepInSecretStore(const QString& url, const QString& user, const QString& password,
                       QObject* owner, std::function<void(bool)> done) {
    const QString tool = SecretTool();
    if (tool.isEmpty()) {
        done(false);
        return;
    }
    auto* store = new QProcess(owner);
    QObject::connect(store, &QProcess::finished, owner,
                     [store, done](int exitCode, QProcess::ExitStatus status) {
                         store->deleteLater();
                         done(status == QProcess::NormalExit && exitCode == 0);
                     });
    QObject::connect(store, &QProcess::errorOccurred, owner,
                     [store, done](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         store->deleteLater();
                         done(false);
                     });
    // The timer belongs to the process, so it goes away with it once the process is deleted after
    // ending.
    QTimer::singleShot(kStoreWaitMs, store, [store] { store->kill(); });
    // The keys are kalepo-sync's: service, url, user.
    store->start(tool, {QStringLiteral("store"),
                        QStringLiteral("--label=Kalepo : %1 (%2)").arg(user, url),
                        QStringLiteral("service"), QStringLiteral("kalepo-sync"),
                        QStringLiteral("url"), url, QStringLiteral("user"), user});
    // The password is written without a trailing newline and the channel is closed at once, so the
    // tool takes exactly these bytes.
    store->write(password.toUtf8());
    store->closeWriteChannel();
}

} // namespace kalepo
