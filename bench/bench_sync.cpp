// The sync with a CardDAV address book, against Radicale on loopback with 10 000 entries:
// the first sync beside the least work that puts the same cards on the same server (a minimal
// client: one conditional PUT per card, nothing else), a sync with nothing changed beside a load
// of the pair (both as the process a user starts), and the requests each run makes, counted in
// the server's own log.

#include "bench_figures.h"
#include "sample_directory.h"
#include "directory/directory_file.h"
#include "tests/support/radicale_server.h"
#include "vcard/vcard_export.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace kalepo::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 10 000 entries unless the command line says how many (Radicale's own PUT grows slower with
// the number of cards in its folder: 10 000 take it about half an hour each way on 2 cores).
constexpr std::size_t kDefaultEntries = 10'000;
constexpr int kRuns = 5;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// One request on a connection of its own, its answer read to the end; the status, or -1.
int Request(int port, const std::string& method, const std::string& path,
            const std::string& headers, const std::string& body) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    const std::string request = method + " " + path +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                "Authorization: Basic YWxpY2U6c2VjcmV0\r\n" + headers +
                                "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                                body;
    for (std::size_t sent = 0; sent < request.size();) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        sent += static_cast<std::size_t>(n);
    }
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    if (answer.size() < 12)
        return -1;
    return std::stoi(answer.substr(9, 3));
}

int Run(const std::string& command) {
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The requests the server logged so far.
std::size_t RequestsLogged(const testing::RadicaleServer& server) {
    static const std::regex kRequest(R"(\[INFO\] [A-Z]+ request for )");
    const std::string log = server.log();
    return static_cast<std::size_t>(
        std::distance(std::sregex_iterator(log.begin(), log.end(), kRequest), std::sregex_iterator()));
}

int Main(std::size_t entries) {
    testing::RadicaleServer server;
    if (!server.running()) {
        std::printf("Radicale did not start: %s\n", server.whyNot().c_str());
        return 1;
    }
    const fs::path folder = RunFolder("bench_sync");
    const std::string outline = (folder / "amis.kxt").string();
    const DirectoryTree tree = SampleDirectory(entries);
    SaveDirectory(tree, outline);
    std::ofstream(folder / "pw") << "secret\n";
    const std::string sync = std::string(KALEPO_SYNC) + " sync " + outline + " --password-file " +
                             (folder / "pw").string();

    // The least work: the same number of cards, each put once where nothing is yet.
    std::vector<std::pair<std::string, std::string>> cards;
    vcard::ForEachExportedCard(tree, [&](std::string_view uid, std::string_view card) {
        cards.emplace_back(std::string(uid), std::string(card));
    });
    const std::string mkcol =
        "<?xml version=\"1.0\"?><D:mkcol xmlns:D=\"DAV:\" "
        "xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><D:set><D:prop><D:resourcetype><D:collection/>"
        "<C:addressbook/></D:resourcetype></D:prop></D:set></D:mkcol>";
    Request(server.port(), "MKCOL", "/alice/baseline/", "Content-Type: application/xml\r\n", mkcol);
    const auto baselineStart = Clock::now();
    for (const auto& [uid, card] : cards) {
        if (Request(server.port(), "PUT", "/alice/baseline/" + uid + ".vcf",
                    "If-None-Match: *\r\nContent-Type: text/vcard; charset=utf-8\r\n",
                    card) != 201) {
            std::printf("the minimal client's PUT failed\n");
            return 1;
        }
    }
    const double baseline = Ms(Clock::now() - baselineStart);

    const auto firstStart = Clock::now();
    if (Run(sync + " --url " + server.url() + " --user alice >/dev/null 2>&1") != 0) {
        std::printf("the first sync failed\n");
        return 1;
    }
    const double first = Ms(Clock::now() - firstStart);

    // Nothing changed: beside a load of the pair by the tool, in turns.
    std::vector<double> idle, load;
    std::size_t idleRequests = 0;
    for (int i = 0; i < kRuns; ++i) {
        const std::size_t before = RequestsLogged(server);
        auto start = Clock::now();
        Run(sync + " >/dev/null 2>&1");
        idle.push_back(Ms(Clock::now() - start));
        idleRequests = std::max(idleRequests, RequestsLogged(server) - before);
        start = Clock::now();
        Run(std::string(KALEPO_CLI) + " check " + outline + " >/dev/null 2>&1");
        load.push_back(Ms(Clock::now() - start));
    }

    // What the server alone takes for the one request of such a sync: its sync-collection report
    // with the token the state keeps, sent by the minimal client.
    std::string kept;
    {
        std::ifstream in(folder / "amis.kxs");
        std::stringstream text;
        text << in.rdbuf();
        kept = text.str();
    }
    const auto tokenAt = kept.find("\ntoken\t");
    const std::string token =
        kept.substr(tokenAt + 7, kept.find('\n', tokenAt + 7) - tokenAt - 7);
    const auto bookAt = kept.find(server.url("/alice/"));
    const std::string book = kept.substr(bookAt + server.url("").size(),
                                         kept.find('\t', bookAt) - bookAt - server.url("").size());
    const std::string report =
        "<?xml version=\"1.0\"?><D:sync-collection xmlns:D=\"DAV:\"><D:sync-token>" + token +
        "</D:sync-token><D:sync-level>1</D:sync-level><D:prop><D:getetag/></D:prop>"
        "</D:sync-collection>";
    std::vector<double> answer;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        Request(server.port(), "REPORT", book, "Content-Type: application/xml\r\nDepth: 1\r\n",
                report);
        answer.push_back(Ms(Clock::now() - start));
    }

    // One change on each side: a field in the pair, a card on the server as a phone writes it.
    DirectoryTree changed = LoadDirectory(outline);
    DirectoryNode* mine = changed.NodeAtIndex(10);
    auto record = std::make_unique<EntryRecord>(mine->record());
    record->TelMobile.assign("06 00 00 00 01");
    changed.SetRecord(mine, std::move(record));
    SaveDirectory(changed, outline);
    std::string state;
    {
        std::ifstream in(folder / "amis.kxs");
        std::stringstream text;
        text << in.rdbuf();
        state = text.str();
    }
    // The href of the state's last card, and a phone's version of it.
    const auto hrefAt = state.rfind("\n" "entry\t");
    const auto hrefStart = state.find('\t', state.find('\t', hrefAt + 1) + 1);
    const auto hrefEnd = state.find('\t', hrefStart + 1);
    const std::string href = state.substr(hrefStart + 1, hrefEnd - hrefStart - 1);
    Request(server.port(), "PUT", href, "Content-Type: text/vcard; charset=utf-8\r\n",
            "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-edit\r\nFN:Chang\xC3\xA9 au t\xC3\xA9l\xC3\xA9phone\r\n"
            "TEL;TYPE=CELL:07 00\r\nEND:VCARD\r\n");
    const std::size_t before = RequestsLogged(server);
    Run(sync + " >/dev/null 2>&1");
    const std::size_t oneEachRequests = RequestsLogged(server) - before;

    fs::remove_all(folder);
    std::printf("first sync %zu: %.0f ms; the minimal client's PUTs: %.0f ms\n", entries, first, baseline);
    std::printf("first sync %zu: %.2fx of the least work that puts the same cards (goal 1.5x)\n",
                entries, first / baseline);
    std::printf("sync with nothing changed %zu: %zu requests (goal 2 requests)\n", entries, idleRequests);
    std::printf("sync with nothing changed %zu: %.2fx of loading the pair (goal 2x)\n", entries,
                Median(idle) / Median(load));
    std::printf("sync with nothing changed %zu: %.1f ms; loading the pair %.1f ms; the server's "
                "answer to that one request alone %.1f ms (information)\n",
                entries, Median(idle), Median(load), Median(answer));
    std::printf("one change on each side %zu: %zu requests (goal 6 requests)\n", entries,
                oneEachRequests);
    return 0;
}

} // namespace
} // namespace kalepo::bench

int main(int argc, char** argv) {
    const std::size_t entries =
        argc > 1 ? std::stoul(argv[1]) : kalepo::bench::kDefaultEntries;
    return kalepo::bench::Main(entries);
}
