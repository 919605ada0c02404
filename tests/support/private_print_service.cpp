/*
 * Runs a private CUPS scheduler inside a folder of the test's own, with its own socket, spool,
 * logs and configuration. It has one queue, whose filter script copies each job's PDF and title
 * into a received folder. The constructor writes the files, starts cupsd in the foreground and
 * polls until lpadmin can create the queue, then makes it the default. It then points this
 * process's CUPS client at the socket through CUPS_SERVER and cupsSetServer. On failure whyNot_
 * holds the reason, and the scheduler is either stopped or was never started. received() polls the
 * folder for those files, jobCount asks the scheduler, reject and accept switch the queue off and
 * on, and the destructor stops cupsd and resets the client.
 */
#include "tests/support/private_print_service.h"

#include "tests/support/temp_folder.h"

#include <cups/cups.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawnp, so each started program inherits this process's environment.
extern char** environ;

namespace kalepo::testing {

namespace fs = std::filesystem;

namespace {

// An A4 printer that takes PDF and hands it to one filter, which keeps what it is given.
std::string Ppd(const fs::path& filter) {
    // The cupsFilter2 line sends application/pdf to the given filter at cost 0; the page sizes
    // offer A4 only.
    return "*PPD-Adobe: \"4.3\"\n"
           "*FormatVersion: \"4.3\"\n"
           "*FileVersion: \"1.0\"\n"
           "*LanguageVersion: English\n"
           "*LanguageEncoding: ISOLatin1\n"
           "*PCFileName: \"KALEPO.PPD\"\n"
           "*Manufacturer: \"Kalepo\"\n"
           "*Product: \"(Kalepo test PDF printer)\"\n"
           "*ModelName: \"Kalepo test PDF printer\"\n"
           "*ShortNickName: \"Kalepo test PDF\"\n"
           "*NickName: \"Kalepo test PDF printer\"\n"
           "*PSVersion: \"(3010.000) 0\"\n"
           "*LanguageLevel: \"3\"\n"
           "*ColorDevice: False\n"
           "*DefaultColorSpace: Gray\n"
           "*FileSystem: False\n"
           "*Throughput: \"1\"\n"
           "*cupsFilter2: \"application/pdf application/vnd.cups-pdf 0 " +
           filter.string() +
           "\"\n"
           "*OpenUI *PageSize/Media Size: PickOne\n"
           "*DefaultPageSize: A4\n"
           "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
           "*CloseUI: *PageSize\n"
           "*DefaultImageableArea: A4\n"
           "*ImageableArea A4/A4: \"18 18 577 824\"\n"
           "*DefaultPaperDimension: A4\n"
           "*PaperDimension A4/A4: \"595 842\"\n";
}

// Looks only in these four folders, not along PATH; an executable of that name in any one of them
// is enough.
bool FindProgram(const char* name) {
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
        if (::access((fs::path(dir) / name).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

// The argv pointers point into `arguments`, which outlives the spawn call; posix_spawnp searches
// PATH for the first word.
pid_t Spawn(const std::vector<std::string>& arguments, bool quiet) {
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    // A quiet child has its standard output and error sent to /dev/null.
    if (quiet) {
        ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // Stays -1 when the spawn fails, which callers test as pid <= 0.
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    ::posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace

PrivatePrintService::PrivatePrintService(const fs::path& folder)
    : folder_(folder / "cups"), socket_(folder_ / "cups.sock"), out_(folder_ / "received") {
    if (!FindProgram("cupsd") || !FindProgram("lpadmin")) {
        whyNot_ = "the CUPS scheduler is missing (scripts/setup installs cups)";
        return;
    }
    for (const char* sub : {"spool", "cache", "state", "log", "tmp", "received"})
        fs::create_directories(folder_ / sub);
    // The queue's filter runs as the print service's own user.
    fs::permissions(out_, fs::perms::all);
    // Shared like /tmp: anyone may create files, and the sticky bit stops users from removing each
    // other's.
    fs::permissions(folder_ / "tmp", fs::perms::all | fs::perms::sticky_bit);
    // The script names its output after the job id in $1, so each job leaves job-<id>.pdf, then
    // job-<id>.title.
    const fs::path filter = folder_ / "keep-job";
    WriteFileBytes(filter.string(),
                   "#!/bin/sh\n"
                   "# job user title copies options [file]: keeps the document and its title.\n"
                   "out='" +
                       out_.string() +
                       "'\n"
                       "if [ -n \"$6\" ]; then cat \"$6\" > \"$out/job-$1.pdf\"; "
                       "else cat > \"$out/job-$1.pdf\"; fi\n"
                       "printf '%s' \"$3\" > \"$out/job-$1.title\"\n");
    ::chmod(filter.c_str(), 0755);
    WriteFileBytes((folder_ / "kalepo.ppd").string(), Ppd(filter));
    // Listens only on the socket path, with no browsing, no web interface and no authentication,
    // and allows every request.
    WriteFileBytes((folder_ / "cupsd.conf").string(),
                   "Listen " + socket_.string() +
                       "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                       "</Policy>\n");
    const std::string f = folder_.string();
    WriteFileBytes((folder_ / "cups-files.conf").string(),
                   "ServerRoot " + f + "\nRequestRoot " + f + "/spool\nCacheDir " + f +
                       "/cache\nStateDir " + f + "/state\nTempDir " + f + "/tmp\nErrorLog " + f +
                       "/log/error_log\nAccessLog " + f + "/log/access_log\nPageLog " + f +
                       "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                       "FileDevice Yes\nSandboxing Relaxed\n");
    // -f keeps cupsd in the foreground, so pid_ is the scheduler itself and stop() can signal it
    // and reap it.
    pid_ = Spawn({"cupsd", "-f", "-c", (folder_ / "cupsd.conf").string(), "-s",
                  (folder_ / "cups-files.conf").string()},
                 true);
    if (pid_ <= 0) {
        whyNot_ = "cupsd could not be started";
        return;
    }
    // The queue is made as soon as the scheduler answers.
    bool made = false;
    // Up to 100 tries, 100 ms apart, so about ten seconds.
    for (int i = 0; i < 100 && !made; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // A scheduler that already ended is reaped here, so pid_ is cleared and stop() never
        // signals a reused id.
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            whyNot_ = "cupsd ended at once (see " + f + "/log/error_log)";
            return;
        }
        // lpadmin is only tried once the socket exists; -E enables the queue and lets it accept
        // jobs, and /dev/null is its device because the filter keeps the output itself.
        made = fs::exists(socket_) &&
               run({"lpadmin", "-h", socket_.string(), "-p", kQueue, "-E", "-v", "file:///dev/null",
                    "-P", (folder_ / "kalepo.ppd").string()});
    }
    // -d makes the queue the default, for prints that name none.
    if (!made || !run({"lpadmin", "-h", socket_.string(), "-d", kQueue})) {
        stop();
        whyNot_ = "cupsd did not take a PDF queue (see " + f + "/log/error_log)";
        return;
    }
    // This process prints there, and only there.
    ::setenv("CUPS_SERVER", socket_.c_str(), 1);
    ::cupsSetServer(socket_.c_str());
}

PrivatePrintService::~PrivatePrintService() {
    stop();
    ::cupsSetServer(nullptr);
    ::unsetenv("CUPS_SERVER");
}

bool PrivatePrintService::run(const std::vector<std::string>& arguments) const {
    const pid_t pid = Spawn(arguments, true);
    int status = 0;
    // True only when the child started, ended normally and returned 0; a failed spawn gives false
    // without waiting.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// Makes the queue refuse new jobs until accept() is called.
bool PrivatePrintService::reject() {
    return run({"cupsreject", "-h", socket_.string(), kQueue});
}

bool PrivatePrintService::accept() {
    return run({"cupsaccept", "-h", socket_.string(), kQueue});
}

void PrivatePrintService::stop() {
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    // Cleared, so a later call, such as the destructor's after a failed start, does nothing.
    pid_ = -1;
}

std::vector<PrivatePrintService::Job>
PrivatePrintService::received(std::size_t expected, std::chrono::milliseconds wait) const {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::vector<Job> jobs;
    for (;;) {
        // Rebuilt from scratch on each pass.
        jobs.clear();
        for (const auto& entry : fs::directory_iterator(out_)) {
            // Jobs are found by their title files: the script writes the title after the PDF, so
            // any job listed here has its PDF fully written.
            if (entry.path().extension() != ".title")
                continue;
            fs::path pdf = entry.path();
            pdf.replace_extension(".pdf");
            jobs.push_back({ReadFileBytes(entry.path().string()), pdf.string()});
        }
        // Returns once at least `expected` jobs are there, or at the deadline with however many
        // are there; their order is that of the directory listing.
        if (jobs.size() >= expected || std::chrono::steady_clock::now() >= deadline)
            return jobs;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int PrivatePrintService::jobCount() const {
    cups_job_t* jobs = nullptr;
    // Counts the jobs of every state on kQueue, not only this user's; the call gives -1 when the
    // scheduler cannot be asked.
    const int count = ::cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, kQueue, 0, CUPS_WHICHJOBS_ALL);
    ::cupsFreeJobs(count, jobs);
    return count;
}

} // namespace kalepo::testing
