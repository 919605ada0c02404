#pragma once
// A small HTTP server scripted by the test, for what a real CardDAV server never does on demand:
// cut listings, refused tokens, redirects, hostile or endless answers, silence. It listens on
// 127.0.0.1 in the test's own thread: the client's local event loop serves it while it waits.
// With a certificate and key it speaks HTTPS.

#include <QByteArray>
#include <QTcpServer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kalepo::testing {

struct ScriptedRequest {
    QByteArray method;
    QByteArray target;                        // as sent: "/alice/book/"
    std::map<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QByteArray header(const QByteArray& name) const {
        const auto it = headers.find(name.toLower());
        return it == headers.end() ? QByteArray() : it->second;
    }
};

struct ScriptedReply {
    int status = 200;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool silent = false;          // never answer, keep the connection open
    bool withoutLength = false;   // no Content-Length: the body ends when the connection does
    bool cutAfterHeaders = false; // announce the body, send half of it, close
    static ScriptedReply Xml(int status, QByteArray body) {
        return {status, {{"Content-Type", "application/xml; charset=utf-8"}}, std::move(body)};
    }
};

class ScriptedServer {
public:
    using Script = std::function<ScriptedReply(const ScriptedRequest&)>;

    explicit ScriptedServer(Script script, const std::string& certificatePem = {},
                            const std::string& keyPem = {});
    ~ScriptedServer();

    int port() const;
    std::string url(const std::string& path = "/") const;
    const std::vector<ScriptedRequest>& requests() const { return requests_; }
    int connections() const { return connections_; }

private:
    void serve(class QTcpSocket* socket);

    Script script_;
    bool https_ = false;
    std::unique_ptr<QTcpServer> server_;
    std::vector<ScriptedRequest> requests_;
    int connections_ = 0;
};

// A multistatus body from its inner XML (namespaces d: DAV and card: CardDAV).
QByteArray Multistatus(const std::string& inner);

} // namespace kalepo::testing
