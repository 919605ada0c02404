#pragma once
// kalepo-cli sync: a directory and its CardDAV address book brought to the same entries, both
// ways. Its own program (kalepo-sync), which kalepo-cli runs for that command: the network and
// TLS libraries it needs are loaded only by a sync, never by the tool's other commands.

#include <string_view>

namespace kalepo::cli {

inline constexpr std::string_view kSyncUsage =
    "  kalepo-cli sync FICHIER.kxt [--url ADRESSE] [--user NOM] [--password-file FICHIER]\n"
    "                  [--trust-certificate EMPREINTE] [--dry-run] [--allow-deletions]\n"
    "                                    synchronise avec un carnet d'adresses CardDAV\n"
    "  kalepo-cli sync FICHIER.kxt --url ADRESSE --user NOM\n"
    "                  (--password-file FICHIER | --password-stdin) --list-address-books\n"
    "                                    liste les carnets du compte : « ADRESSE<tab>NOM »\n";

// Exit codes: 0 synced (or listed), 1 any failure (nothing half-applied), 2 usage, 3 conflicts
// kept.
int RunSyncCommand(int argc, char** argv);

} // namespace kalepo::cli
