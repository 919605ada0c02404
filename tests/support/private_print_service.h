#pragma once
// A print service of the test's own: the system's CUPS scheduler (cupsd) started in a private
// folder with its own configuration, socket, spool and logs, and one PDF queue, set as the
// default printer of this process. What reaches the queue is kept as it was sent: a filter of
// the queue copies every job's document and title into the folder, where the test reads them.
// The machine's own print service, if any, is neither used nor touched.
//
// When cupsd is missing or will not start, running() is false and whyNot() says why, so the
// test can skip with that message.

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kalepo::testing {

class PrivatePrintService {
public:
    static constexpr const char* kQueue = "kalepo-pdf";

    explicit PrivatePrintService(const std::filesystem::path& folder);
    ~PrivatePrintService();
    PrivatePrintService(const PrivatePrintService&) = delete;
    PrivatePrintService& operator=(const PrivatePrintService&) = delete;

    bool running() const { return pid_ > 0; }
    const std::string& whyNot() const { return whyNot_; }

    // The queue stops accepting jobs (cupsreject), or accepts them again.
    bool reject();
    bool accept();
    // The print service ends, as a print service that stopped would.
    void stop();

    struct Job {
        std::string title;
        std::string pdfPath; // the document as the queue received it
    };
    // The jobs that went through the queue so far, after waiting up to `wait` for `expected`
    // of them.
    std::vector<Job> received(std::size_t expected = 1,
                              std::chrono::milliseconds wait = std::chrono::seconds(10)) const;
    // The jobs the queue knows of, done or not.
    int jobCount() const;

private:
    bool run(const std::vector<std::string>& arguments) const;

    std::filesystem::path folder_;
    std::filesystem::path socket_;
    std::filesystem::path out_;
    pid_t pid_ = -1;
    std::string whyNot_;
};

} // namespace kalepo::testing
