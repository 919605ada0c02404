/*
 * Keeps and finds the sync password through the secret-tool command, run as a child process with a
 * ten-second limit. The entry is identified by the service, the URL and the user, so both
 * functions must be called with the same pair to meet.
 */
#include "cli/secret_store.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace kalepo::cli {

namespace {

constexpr int kWaitMs = 10'000;

QString SecretTool() {
    return QStandardPaths::findExecutable(QStringLiteral("secret-tool"));
}

QStringList Keys(const std::string& url, const std::string& user) {
    return {QStringLiteral("service"), QStringLiteral("kalepo-sync"), QStringLiteral("url"),
            QString::fromStdString(url), QStringLiteral("user"), QString::fromStdString(user)};
}

} // namespace

std::optional<std::string> PasswordFromSecretStore(const std::string& url, const std::string& user) {
    const QString tool = SecretTool();
    if (tool.isEmpty())
        return std::nullopt;
    QProcess lookup;
    // With separate channels, anything the tool prints on standard error cannot mix into the
    // password read from standard output.
    lookup.setProcessChannelMode(QProcess::SeparateChannels);
    lookup.start(tool, QStringList{QStringLiteral("lookup")} + Keys(url, user));
    lookup.closeWriteChannel();
    // A tool that failed to start, ran past the limit, crashed or reported failure all give
    // nullopt. The kill and short wait make sure no child is left running.
    if (!lookup.waitForFinished(kWaitMs) || lookup.exitStatus() != QProcess::NormalExit ||
        lookup.exitCode() != 0) {
        lookup.kill();
        lookup.waitForFinished(1000);
        return std::nullopt;
    }
    const QByteArray password = lookup.readAllStandardOutput();
    // Empty output is taken as no stored password.
    if (password.isEmpty())
        return std::nullopt;
    return password.toStdString();
}

bool KeepPasswordInSecretStore(const std::string& url, const std::string& user,
                               const std::string& password) {
    const QString tool = SecretTool();
    if (tool.isEmpty())
        return false;
    QProcess store;
    store.start(tool, QStringList{QStringLiteral("store"),
                                  QStringLiteral("--label=Kalepo : %1 (%2)")
                                      .arg(QString::fromStdString(user),
                                           QString::fromStdString(url))} +
                          Keys(url, user));
    // The password reaches the tool on its standard input rather than in its arguments. Closing
    // the channel marks the end of the input.
    store.write(password.data(), static_cast<qint64>(password.size()));
    store.closeWriteChannel();
    if (!store.waitForFinished(kWaitMs)) {
        store.kill();
        store.waitForFinished(1000);
        return false;
    }
    // A store that finished in time only counts when it ended normally with status 0.
    return store.exitStatus() == QProcess::NormalExit && store.exitCode() == 0;
}

} // namespace kalepo::cli
