#pragma once
// The real program as a process of its own: copied into a folder of the test's own and started
// from there with that folder as its runtime folder, so that its settings file, lock and socket
// are the test's.

#include "tests/support/temp_folder.h"

#include <QTest>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kalepo::testing {

class ProgramProcess {
public:
    explicit ProgramProcess(const TempFolder& folder) : folder_(folder.path().string()) {
        program_ = folder.file("kalepo");
        if (!std::filesystem::exists(program_))
            std::filesystem::copy_file(KALEPO_PROGRAM, program_);
    }
    ~ProgramProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    // The arguments are passed as bytes, just as a file manager passes a file's name.
    void start(const std::vector<std::string>& arguments) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            std::vector<char*> argv{program_.data()};
            for (const std::string& a : arguments)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program_.c_str(), argv.data());
            ::_exit(127);
        }
    }
    // The exit status once it has ended within the time, or nothing (it still runs).
    std::optional<int> waitForExit(int ms) {
        std::optional<int> status;
        (void)QTest::qWaitFor(
            [&] {
                int raw = 0;
                if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
                    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
                    pid_ = -1;
                    return true;
                }
                return false;
            },
            ms);
        return status;
    }

private:
    std::string folder_;
    std::string program_;
    pid_t pid_ = -1;
};

} // namespace kalepo::testing
