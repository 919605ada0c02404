// kalepo-sync: the sync command of kalepo-cli, in a program of its own so that only a sync loads
// the network and TLS libraries. kalepo-cli runs it for "kalepo-cli sync"; the window runs it to
// sync in the background.

#include "cli/sync_command.h"

#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2 || std::string_view(argv[1]) != "sync") {
        char sync[] = "sync";
        // Started by its own name: the arguments are the sync's.
        std::vector<char*> args{argv[0], sync};
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        return kalepo::cli::RunSyncCommand(static_cast<int>(args.size()) - 1, args.data());
    }
    return kalepo::cli::RunSyncCommand(argc, argv);
}
