#pragma once
// A CardDAV server of the test's own: Debian's Radicale (python3-radicale, run as
// `/usr/bin/python3 -m radicale`) on 127.0.0.1 at a port the system picks, with a throw-away
// storage folder, configuration and password file (plain passwords: Radicale 3.1 on Debian 12
// checks bcrypt only with python3-bcrypt, which a test does not need). Optionally over HTTPS
// with a self-signed certificate made for the test by the openssl command.
//
// It runs in a process group of its own, ended with everything in it when the object goes. When
// it will not start, running() is false and whyNot() says why (with the end of its log).

#include "tests/support/temp_folder.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace kalepo::testing {

// Writes `folder`/certificate.pem and `folder`/key.pem: a self-signed certificate for 127.0.0.1
// and localhost, valid two days. Returns its SHA-256 digest (lower-case hex), or empty with
// `why` told.
std::string MakeSelfSignedCertificate(const std::filesystem::path& folder, std::string& why);

class RadicaleServer {
public:
    struct Options {
        bool https = false;
        // user -> password; each user may read and write under "/<user>/" only.
        std::vector<std::pair<std::string, std::string>> users = {{"alice", "secret"},
                                                                  {"bob", "bob-secret"}};
    };

    RadicaleServer() : RadicaleServer(Options{}) {}
    explicit RadicaleServer(Options options);
    ~RadicaleServer();
    RadicaleServer(const RadicaleServer&) = delete;
    RadicaleServer& operator=(const RadicaleServer&) = delete;

    bool running() const { return pid_ > 0; }
    const std::string& whyNot() const { return whyNot_; }

    int port() const { return port_; }
    // "http://127.0.0.1:PORT" followed by `path` ("https://..." over HTTPS).
    std::string url(const std::string& path = "/") const;
    // The certificate's SHA-256 digest, lower-case hex; empty without HTTPS.
    const std::string& certificateSha256() const { return certificateSha256_; }

    // The server stops answering without closing anything (SIGSTOP), or goes on (SIGCONT).
    void pause();
    void resume();
    // The server ends at once, as a machine switched off would.
    void stop();

    std::string log() const;
    // The cards in the server's storage (its own cache left out); counted again when the server
    // moved files meanwhile.
    std::size_t cardCount() const;
    const std::filesystem::path& folder() const { return temp_.path(); }

private:
    void start();

    Options options_;
    TempFolder temp_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string whyNot_;
    std::string certificateSha256_;
};

} // namespace kalepo::testing
