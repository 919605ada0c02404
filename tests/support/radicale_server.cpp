/*
 * Starts Radicale under /usr/bin/python3 as a child in its own process group, after writing a
 * users file and a configuration into the TempFolder and, for HTTPS, a certificate made with
 * openssl. The constructor calls start(), which spawns the server with its output in radicale.log.
 * It then rereads that log every 20 ms for up to 30 s, until a ready line and the listening port
 * appear; that port is what url() uses. pause(), resume() and stop() signal the whole group
 * through the negated pid, and stop() also reaps the child, so the destructor leaves no server
 * running. cardCount() walks the storage folder that the configuration names.
 */
#include "tests/support/radicale_server.h"

#include <QCryptographicHash>
#include <QSslCertificate>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <regex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The process's environment, handed unchanged to every spawned child.
extern char** environ;

namespace kalepo::testing {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPython = "/usr/bin/python3";

// Runs `arguments` in a process group of its own, its output appended to `log`.
pid_t Spawn(const std::vector<std::string>& arguments, const fs::path& log) {
    // posix_spawn wants a null-terminated array of char*; these pointers point into `arguments`,
    // which outlives the call because the caller holds it.
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // In the child, stdin reads /dev/null and stdout opens the log for appending; stderr is then
    // made a copy of stdout, so both streams land in one file. The dup2 must come after the open
    // of descriptor 1.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                       0600);
    ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // POSIX_SPAWN_SETPGROUP with group 0 makes the child lead a new group whose id equals its pid,
    // which lets kill(-pid, ...) reach it and every process it starts.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    // argv[0] must be a full path, since posix_spawn does not search PATH; any failure becomes -1,
    // the value callers reject with pid > 0.
    if (::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ) != 0)
        pid = -1;
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// True only when the program ran and exited normally with status 0, so a failed spawn and a death
// by signal both count as failure.
bool RunToEnd(const std::vector<std::string>& arguments, const fs::path& log) {
    const pid_t pid = Spawn(arguments, log);
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// Keeps the last `length` bytes, e.g. 2000 of a 5000-byte log gives bytes 3000 to 4999; a shorter
// text comes back whole.
std::string Tail(const std::string& text, std::size_t length) {
    return text.size() <= length ? text : text.substr(text.size() - length);
}

} // namespace

// openssl writes both files into `folder` and its output goes to openssl.log, which becomes the
// reason on failure; the digest is then taken by Qt from the written file, so a file Qt cannot
// parse also fails.
std::string MakeSelfSignedCertificate(const fs::path& folder, std::string& why) {
    const fs::path key = folder / "key.pem";
    const fs::path certificate = folder / "certificate.pem";
    // An elliptic-curve key is made in a moment, where RSA would slow every test down.
    if (!RunToEnd({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                   "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key.string(), "-out",
                   certificate.string(), "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1,DNS:localhost"},
                  folder / "openssl.log")) {
        why = "openssl could not make a certificate: " +
              ReadFileBytes((folder / "openssl.log").string());
        return {};
    }
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromPath(QString::fromStdString(certificate.string()));
    if (certificates.isEmpty()) {
        why = "the certificate made by openssl cannot be read";
        return {};
    }
    // Only the first certificate in the file is hashed; the hex of a SHA-256 digest is 64
    // characters.
    return certificates.front().digest(QCryptographicHash::Sha256).toHex().toStdString();
}

RadicaleServer::RadicaleServer(Options options) : options_(std::move(options)) {
    start();
}

RadicaleServer::~RadicaleServer() {
    stop();
}

// port_ stays 0 until start() has read the listening line, so the URL of a server that did not
// start carries port 0.
std::string RadicaleServer::url(const std::string& path) const {
    return std::string(options_.https ? "https" : "http") +
           "://127.0.0.1:" + std::to_string(port_) + path;
}

std::string RadicaleServer::log() const {
    return ReadFileBytes((folder() / "radicale.log").string());
}

void RadicaleServer::start() {
    // Every early return leaves pid_ at -1, so running() is false and whyNot_ holds the reason.
    if (::access(kPython, X_OK) != 0) {
        whyNot_ = std::string(kPython) + " is missing";
        return;
    }
    if (options_.https) {
        certificateSha256_ = MakeSelfSignedCertificate(folder(), whyNot_);
        if (certificateSha256_.empty())
            return;
    }
    // One "user:password" line per user, in plain text, to match htpasswd_encryption = plain
    // below.
    std::string users;
    for (const auto& [user, password] : options_.users)
        users += user + ":" + password + "\n";
    WriteFileBytes((folder() / "users").string(), users);
    const std::string f = folder().string();
    // Port 0 lets the system pick a free port, which is why start() must learn the real one from
    // the log.
    std::string config = "[server]\n"
                         "hosts = 127.0.0.1:0\n"
                         "timeout = 30\n";
    if (options_.https)
        config += "ssl = True\ncertificate = " + f + "/certificate.pem\nkey = " + f + "/key.pem\n";
    config += "[auth]\n"
              "type = htpasswd\n"
              "htpasswd_filename = " +
              f +
              "/users\n"
              "htpasswd_encryption = plain\n"
              "delay = 0\n"
              "[rights]\n"
              "type = owner_only\n"
              "[storage]\n"
              "filesystem_folder = " +
              f +
              "/storage\n"
              "[web]\n"
              "type = none\n"
              "[logging]\n"
              "level = info\n"
              "mask_passwords = True\n";
    WriteFileBytes((folder() / "config").string(), config);

    // The log path is the same file that log() reads back while waiting below.
    pid_ = Spawn({kPython, "-m", "radicale", "--config", f + "/config"}, folder() / "radicale.log");
    if (pid_ <= 0) {
        whyNot_ = "python3 could not be started";
        return;
    }
    // Ready once it says so; the port it was given is in the line before.
    static const std::regex kListening(R"(Listening on '\[?127\.0\.0\.1\]?:(\d+)')");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = log();
        std::smatch match;
        if (text.find("Radicale server ready") != std::string::npos &&
            std::regex_search(text, match, kListening)) {
            port_ = std::stoi(match[1].str());
            return;
        }
        // A child that has already exited is reaped here; without this check the loop would wait
        // the full 30 s for a server that is gone.
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            whyNot_ = "Radicale ended at once (scripts/setup installs python3-radicale): " +
                      Tail(text, 2000);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // stop() kills the group and resets pid_ before the reason is set, so running() reports false.
    stop();
    whyNot_ = "Radicale did not get ready within 30 s: " + Tail(log(), 2000);
}

// The signal goes to -pid_, the whole process group, not just the first process.
void RadicaleServer::pause() {
    if (pid_ > 0)
        ::kill(-pid_, SIGSTOP);
}

void RadicaleServer::resume() {
    if (pid_ > 0)
        ::kill(-pid_, SIGCONT);
}

// waitpid reaps the group leader so no zombie is left; pid_ = -1 makes a second call, such as the
// destructor's, do nothing.
void RadicaleServer::stop() {
    if (pid_ <= 0)
        return;
    // SIGKILL reaches a paused server as well, and everything it may have started.
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// Counts files with the .vcf extension whose path does not contain .Radicale.cache. When the walk
// fails but the storage still exists, e.g. because the server moved a folder under it, the count
// starts over.
std::size_t RadicaleServer::cardCount() const {
    const std::filesystem::path root = folder() / "storage";
    for (;;) {
        std::size_t count = 0;
        std::error_code error;
        std::filesystem::recursive_directory_iterator file(root, error), end;
        for (; !error && file != end; file.increment(error))
            if (file->path().extension() == ".vcf" &&
                file->path().string().find(".Radicale.cache") == std::string::npos)
                ++count;
        // A walk without error returns its count; a failed walk with the storage absent returns 0;
        // any other failure loops again.
        if (!error || !std::filesystem::exists(root))
            return error ? 0 : count;
    }
}

} // namespace kalepo::testing
