#pragma once
// The desktop's secret store (the Secret Service: GNOME Keyring, KWallet), reached through
// libsecret's own tool when it is installed and a store runs. The password goes through a pipe,
// never on a command line; the account's address and user name are only the keys it is filed
// under.

#include <optional>
#include <string>

namespace kalepo::cli {

std::optional<std::string> PasswordFromSecretStore(const std::string& url, const std::string& user);

// Files the password; false where no store could take it (none runs, the tool is missing).
bool KeepPasswordInSecretStore(const std::string& url, const std::string& user,
                               const std::string& password);

} // namespace kalepo::cli
