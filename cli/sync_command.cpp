#include "cli/sync_command.h"

#include "cli/secret_store.h"
#include "cli/sync_password.h"
#include "cli/sync_report.h"
#include "directory/directory_error.h"
#include "directory/directory_file.h"
#include "sync/carddav_client.h"
#include "sync/state_saver.h"
#include "sync/sync_run.h"
#include "sync/sync_state.h"

#include <QCoreApplication>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace kalepo::cli {

namespace {

constexpr int kSynced = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
constexpr int kConflictsKept = 3;

struct SyncArguments {
    std::string directory;
    std::optional<std::string> url;
    std::optional<std::string> user;
    std::optional<std::string> passwordFile;
    std::optional<std::string> trustedCertificate;
    bool passwordOnStandardInput = false; // the window hands it over through a pipe
    bool dryRun = false;
    bool allowDeletions = false;
    bool listAddressBooks = false; // only says which address books the account leads to
};

std::optional<SyncArguments> ParseArguments(int argc, char** argv) {
    SyncArguments args;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::optional<std::string>& into) {
            if (i + 1 >= argc || into)
                return false;
            into = argv[++i];
            return true;
        };
        if (arg == "--url") {
            if (!value(args.url))
                return std::nullopt;
        } else if (arg == "--user") {
            if (!value(args.user))
                return std::nullopt;
        } else if (arg == "--password-file") {
            if (!value(args.passwordFile))
                return std::nullopt;
        } else if (arg == "--trust-certificate") {
            if (!value(args.trustedCertificate))
                return std::nullopt;
        } else if (arg == "--password-stdin") {
            args.passwordOnStandardInput = true;
        } else if (arg == "--dry-run") {
            args.dryRun = true;
        } else if (arg == "--allow-deletions") {
            args.allowDeletions = true;
        } else if (arg == "--list-address-books") {
            args.listAddressBooks = true;
        } else if (!arg.starts_with("--") && args.directory.empty()) {
            args.directory = arg;
        } else {
            return std::nullopt;
        }
    }
    if (args.directory.empty() || (args.url && !args.user))
        return std::nullopt;
    return args;
}

// "AB:CD:…" or "abcd…" as lower-case hex.
std::string PlainHex(const std::string& fingerprint) {
    std::string hex;
    for (const char c : fingerprint)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return hex;
}

// The directory's name without its folder and extension: the address book made for it.
std::string DirectoryName(const std::string& outlinePath) {
    const auto slash = outlinePath.find_last_of('/');
    std::string name = slash == std::string::npos ? outlinePath : outlinePath.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

sync::ConflictTime Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

// The state beside the pair, read under a lock that lets other readers in; a directory never
// synced has none yet.
sync::SyncState ReadState(const std::string& outlinePath) {
    const DirectoryLock reading(outlinePath, fileio::LockKind::Shared);
    sync::SyncStateFile file(sync::SyncStatePath(outlinePath), reading);
    return file.Read().value_or(sync::SyncState{});
}

// The account the command line sets, or the one the directory keeps.
sync::Account AccountFor(const SyncArguments& args, const sync::Account& kept) {
    sync::Account account = kept;
    if (args.url && (*args.url != kept.url || *args.user != kept.user)) {
        account = sync::Account{};
        account.url = *args.url;
        account.user = *args.user;
    } else if (args.user && *args.user != kept.user) {
        account.user = *args.user;
        account.trustedCertificateSha256 = kept.trustedCertificateSha256;
    }
    if (args.trustedCertificate)
        account.trustedCertificateSha256 = PlainHex(*args.trustedCertificate);
    if (account.url.empty() || account.user.empty())
        throw sync::SyncError("Aucun compte de synchronisation pour " + args.directory +
                              " : donnez --url et --user");
    return account;
}

struct Password {
    std::string text;
    bool typed = false; // asked on the terminal: may be asked once more, then kept in the store
};

std::string Prompt(const sync::Account& account) {
    return "Mot de passe de " + account.user + " pour " + account.url + " : ";
}

Password PasswordFor(const SyncArguments& args, const sync::Account& account) {
    if (args.passwordFile)
        return {PasswordFromFile(*args.passwordFile), false};
    if (args.passwordOnStandardInput)
        return {PasswordFromFile("/dev/stdin"), false};
    if (auto kept = PasswordFromSecretStore(account.url, account.user))
        return {std::move(*kept), false};
    if (auto typed = PasswordFromTerminal(Prompt(account)))
        return {std::move(*typed), true};
    throw sync::SyncError("Aucun mot de passe : donnez --password-file FICHIER");
}

// The address book the directory syncs with: the one the account names, the one its URL is, or
// the one named after the directory under the user's home, made when there is none.
void ChooseAddressBook(sync::CardDavClient& client, sync::Account& account,
                       const std::string& outlinePath) {
    if (!account.addressBook.empty()) {
        client.setAddressBook(account.addressBook);
        return;
    }
    const sync::Discovery found = client.discover();
    if (found.homeUrl.empty() && found.addressBooks.size() == 1) {
        account.addressBook = found.addressBooks.front().url;
    } else {
        const std::string name = DirectoryName(outlinePath);
        for (const sync::AddressBookInfo& book : found.addressBooks)
            if (book.displayName == name)
                account.addressBook = book.url;
        if (account.addressBook.empty())
            account.addressBook = client.createAddressBook(name);
    }
    client.setAddressBook(account.addressBook);
}

// "URL<tab>NAME", one line per address book the account leads to, so that a user (or the
// window) may choose one before the first sync. Nothing is written: neither the pair nor the
// state, whose account only a real sync keeps.
int ListAddressBooks(const SyncArguments& args) {
    const sync::Account account = AccountFor(args, ReadState(args.directory).account);
    const Password password = PasswordFor(args, account);
    sync::CardDavClient client(sync::CardDavOptions::ForAccount(account, password.text));
    for (const sync::AddressBookInfo& book : client.discover().addressBooks)
        std::printf("%s\t%s\n", OnOneLine(book.url).c_str(),
                    OnOneLine(book.displayName).c_str());
    return kSynced;
}

int Sync(const SyncArguments& args) {
    const std::string& outline = args.directory;
    sync::Account account = AccountFor(args, ReadState(outline).account);
    Password password = PasswordFor(args, account);

    for (int attempt = 1;; ++attempt) {
        try {
            sync::CardDavClient client(sync::CardDavOptions::ForAccount(account, password.text));
            ChooseAddressBook(client, account, outline);

            // From here on, no other save of the folder falls in between: the pair and the state
            // are read, synced and written under one lock.
            const DirectoryLock lock(outline);
            DirectoryTree tree = LoadDirectory(outline, RecordAccess::ReadWrite, lock);
            sync::SyncStateFile stateFile(sync::SyncStatePath(outline), lock);
            sync::SyncState state = stateFile.Read().value_or(sync::SyncState{});
            if (state.account.addressBook != account.addressBook) {
                // Another address book: nothing the state says of cards holds there. The entries
                // are matched to its cards afresh, by title path and content.
                state.entries.clear();
                state.syncToken.clear();
            }
            state.account = account;

            sync::SyncOptions options;
            options.dryRun = args.dryRun;
            options.allowDeletions = args.allowDeletions;
            options.now = Now();
            options.fallbackTitle = DirectoryName(outline);
            sync::PairStateSaver saver(outline, lock);
            const sync::SyncOutcome outcome = sync::RunSync(tree, state, client, options, saver);

            std::FILE* out = args.dryRun ? stdout : stderr;
            for (const std::string& line : SyncReportLines(outcome))
                std::fprintf(out, "%s\n", line.c_str());
            if (password.typed)
                KeepPasswordInSecretStore(account.url, account.user, password.text);
            if (outcome.stopped)
                return kFailed;
            return outcome.conflicts.empty() ? kSynced : kConflictsKept;
        } catch (const sync::AuthenticationRefused&) {
            // Asked once more where the user types it; never in a loop.
            if (!password.typed || attempt > 1)
                throw;
            std::fprintf(stderr, "%s\n", sync::kPasswordRefused);
            auto again = PasswordFromTerminal(Prompt(account));
            if (!again)
                throw;
            password.text = std::move(*again);
        }
    }
}

} // namespace

int RunSyncCommand(int argc, char** argv) {
    const std::optional<SyncArguments> args = ParseArguments(argc, argv);
    if (!args) {
        std::fputs("Usage :\n", stderr);
        std::fputs(std::string(kSyncUsage).c_str(), stderr);
        return kUsage;
    }
    // The network library asks for an application object; it runs no event loop of its own.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    const QCoreApplication application(qtArgc, qtArgv);
    try {
        return args->listAddressBooks ? ListAddressBooks(*args) : Sync(*args);
    } catch (const sync::CertificateRefused& error) {
        std::fprintf(stderr, "%s\nPour faire confiance à ce certificat : --trust-certificate %s\n",
                     error.what(), error.sha256().c_str());
    } catch (const sync::SyncError& error) {
        std::fprintf(stderr, "%s\n", error.what());
    } catch (const DirectoryError& error) {
        std::fprintf(stderr, "%s\n", ErrorDisplayText(error.what()).c_str());
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return kFailed;
}

} // namespace kalepo::cli
