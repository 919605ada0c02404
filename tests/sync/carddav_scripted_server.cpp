/*
 * A loopback HTTP or HTTPS server whose every answer comes from a script the test supplies. Bytes
 * from a connection pile up in that connection's buffer, TakeRequest cuts whole requests out of
 * it, and each request is recorded in requests_ and handed to script_. The reply is written with
 * Connection: close, then the socket is disconnected. connections_ counts connections when the
 * HTTPS handshake starts, or when a plain connection is accepted, so a handshake the client aborts
 * is still counted.
 */
#include "tests/sync/carddav_scripted_server.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>

#include <stdexcept>

namespace kalepo::testing {

namespace {

QByteArray ReadAll(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path);
    return file.readAll();
}

// A whole request at the start of `buffer`, taken out of it; false while it is not all there.
bool TakeRequest(QByteArray& buffer, ScriptedRequest& request) {
    // Nothing is parsed until the blank line that ends the headers has arrived. Each head line
    // keeps its trailing \r, which trimmed() removes.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.front().trimmed().split(' ');
    request = {};
    request.method = first.value(0);
    request.target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Lines without a colon, or starting with one, are skipped, and a repeated header name
        // keeps its last value.
        if (colon > 0)
            request.headers[lines[i].left(colon).trimmed().toLower()] =
                lines[i].mid(colon + 1).trimmed();
    }
    // A missing or non-numeric Content-Length reads as 0, so the request has no body. With
    // "Content-Length: 3" and the blank line at offset 40, 47 bytes must be buffered before the
    // request is taken.
    const qsizetype length = request.header("content-length").toLongLong();
    if (buffer.size() < end + 4 + length)
        return false;
    request.body = buffer.mid(end + 4, length);
    // Bytes past this request stay in the buffer for the next call.
    buffer.remove(0, end + 4 + length);
    return true;
}

} // namespace

ScriptedServer::ScriptedServer(Script script, const std::string& certificatePem,
                               const std::string& keyPem)
    : script_(std::move(script)), https_(!certificatePem.empty()) {
    if (https_) {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(ReadAll(certificatePem)));
        // The key is read as an elliptic-curve key, so keyPem must hold one.
        configuration.setPrivateKey(QSslKey(ReadAll(keyPem), QSsl::Ec));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(configuration);
        QObject::connect(server.get(), &QSslServer::startedEncryptionHandshake, server.get(),
                         [this](QSslSocket*) { ++connections_; });
        server_ = std::move(server);
    } else {
        server_ = std::make_unique<QTcpServer>();
    }
    QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, server_.get(), [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            if (!https_)
                ++connections_;
            serve(socket);
        }
    });
    // Port 0 lets the system pick a free port, which port() then reports.
    if (!server_->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the scripted server cannot listen");
}

ScriptedServer::~ScriptedServer() = default;

int ScriptedServer::port() const {
    return server_->serverPort();
}

std::string ScriptedServer::url(const std::string& path) const {
    return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port()) + path;
}

void ScriptedServer::serve(QTcpSocket* socket) {
    // Parented to the server, the socket is destroyed with it at the latest.
    socket->setParent(server_.get());
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        ScriptedRequest request;
        while (TakeRequest(*buffer, request)) {
            // The request is recorded before the script runs, so requests left unanswered still
            // appear in requests().
            requests_.push_back(request);
            const ScriptedReply reply = script_(request);
            // The socket stays open and unanswered, and bytes arriving on it later are still
            // parsed and scripted.
            if (reply.silent)
                return;
            QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
            for (const auto& [name, value] : reply.headers)
                head += name + ": " + value + "\r\n";
            if (!reply.withoutLength)
                head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
            head += "Connection: close\r\n\r\n";
            socket->write(head);
            // Content-Length still announces the full body: for a 10-byte body only 5 bytes are
            // sent before the close.
            socket->write(reply.cutAfterHeaders ? reply.body.left(reply.body.size() / 2)
                                                : reply.body);
            socket->disconnectFromHost();
            return;
        }
    });
}

QByteArray Multistatus(const std::string& inner) {
    return QByteArray::fromStdString(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<d:multistatus xmlns:d=\"DAV:\" xmlns:card=\"urn:ietf:params:xml:ns:carddav\">" +
        inner + "</d:multistatus>");
}

} // namespace kalepo::testing
