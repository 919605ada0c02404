#pragma once
// "Garder le mot de passe": the account's password filed in the desktop's secret store (the
// Secret Service: GNOME Keyring, KWallet) through libsecret's own tool, under the keys kalepo-sync
// looks it up by (cli/secret_store.cpp), so that the next session of the window, and kalepo-cli
// sync, find it without asking. The password goes through a pipe, never on a command line, and
// the window does not wait for the store.

#include <QObject>
#include <QString>

#include <functional>

namespace kalepo {

// Whether a store can be reached at all (the tool is installed).
bool SecretStoreAvailable();

// Files the password in the background; `done` (on the window's thread, while `owner` lives)
// tells whether the store took it.
void KeepInSecretStore(const QString& url, const QString& user, const QString& password,
                       QObject* owner, std::function<void(bool)> done);

} // namespace kalepo
