/*
 * Sends HTTP requests synchronously through a Qt network manager and turns time-outs, oversized
 * answers, refused certificates and network failures into French SyncError exceptions. send checks
 * the address policy, then loops over sendOnce, following redirects by hand under the same policy
 * and throwing on a 401. sendOnce builds the Qt request, runs a local event loop until the reply
 * finishes, and gathers the body as it arrives under a size bound. The signal handlers only set
 * flags; these are read after the loop ends, in a fixed order that decides which error is reported
 * when several happened.
 */
#include "sync/http_session.h"

#include "sync/http_tls.h"
#include "sync/http_url_policy.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace kalepo::sync {

namespace {

std::string Megabytes(std::size_t bytes) {
    // Whole mebibytes by shifting out 20 bits: the default 64 << 20 shows as "64 Mo", while a
    // bound under one mebibyte shows in bytes, such as "500000 octets".
    const std::size_t mb = bytes >> 20;
    return mb > 0 ? std::to_string(mb) + " Mo" : std::to_string(bytes) + " octets";
}

std::string Seconds(std::chrono::milliseconds duration) {
    const auto ms = duration.count();
    // 30000 ms shows as "30 s"; 1500 ms stays "1500 ms" so that no fraction is rounded away.
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

std::string What(const HttpRequest& request, const QUrl& url) {
    return request.method.toStdString() + " " + ShownUrl(url);
}

std::string NetworkErrorText(const QNetworkReply& reply) {
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return "connexion refusée";
    case QNetworkReply::RemoteHostClosedError:
        return "le serveur a fermé la connexion avant de répondre";
    case QNetworkReply::HostNotFoundError:
        return "serveur introuvable";
    case QNetworkReply::TimeoutError:
        return "délai de connexion dépassé";
    case QNetworkReply::SslHandshakeFailedError:
        return "la connexion chiffrée n'a pas pu être établie";
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return "réseau indisponible";
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return "le mandataire (proxy) ne laisse pas passer la connexion";
    default:
        return reply.errorString().toStdString();
    }
}

// 303 is not in the list, so such an answer goes back to the caller as it is instead of being
// followed.
bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 307 || status == 308;
}

} // namespace

QByteArray HttpAnswer::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpSession::HttpSession(HttpSessionOptions options)
    : options_(std::move(options)), manager_(std::make_unique<QNetworkAccessManager>()) {
    // Normalised once so that each certificate check compares plain lower-case hex; an unreadable
    // fingerprint becomes empty, and the check never accepts it because it also requires a
    // non-empty digest.
    options_.trustedCertificateSha256 = NormalizedSha256(options_.trustedCertificateSha256);
}

HttpSession::~HttpSession() = default;

HttpAnswer HttpSession::send(const HttpRequest& request) {
    // Checked before any connection, so an address the policy refuses never receives the
    // credentials.
    if (const auto refused = RefusedUrlReason(request.url))
        throw SyncError(*refused);
    HttpRequest current = request;
    for (int redirects = 0;; ++redirects) {
        HttpAnswer answer = sendOnce(current);
        // Checked on every hop, so a 401 reached after a redirect also throws.
        if (answer.status == 401)
            throw AuthenticationRefused();
        if (!IsRedirect(answer.status))
            return answer;
        const QByteArray location = answer.header("Location");
        // A redirect status without a Location header has nowhere to go and is handed back as it
        // is.
        if (location.isEmpty())
            return answer;
        // Resolved against the current address, so a relative Location such as /dav/ keeps the
        // scheme and host of the hop that sent it.
        const QUrl target = current.url.resolved(QUrl::fromEncoded(location.trimmed()));
        if (const auto refused = RefusedRedirectReason(current.url, target))
            throw SyncError(*refused);
        // redirects counts those already followed: with kMaxRedirects at 5, the sixth redirect
        // answer throws, so at most six requests go out for one send.
        if (redirects + 1 > kMaxRedirects)
            throw SyncError("Trop de redirections (plus de " + std::to_string(kMaxRedirects) +
                            ") depuis " + ShownUrl(request.url));
        // The method and the body are kept whatever the code: a WebDAV request turned into a GET
        // would answer something else entirely.
        current.url = target;
    }
}

HttpAnswer HttpSession::sendOnce(const HttpRequest& request) {
    QNetworkRequest qrequest(request.url);
    // Redirects are left to send, which checks each target against the address policy and counts
    // it.
    qrequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          QNetworkRequest::ManualRedirectPolicy);
    // Always the network and nothing stored, so a sync never sees a cached answer and leaves no
    // answer in a cache.
    qrequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                          QNetworkRequest::AlwaysNetwork);
    qrequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    qrequest.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Kalepo"));
    for (const auto& [name, value] : request.headers)
        qrequest.setRawHeader(name, value);
    // With an empty user name no Authorization header is sent at all.
    if (!options_.user.empty()) {
        // Sent with the first request rather than after a challenge: one round trip less, and
        // only ever over HTTPS or to this machine.
        const QByteArray pair = QByteArray::fromStdString(options_.user + ":" + options_.password);
        qrequest.setRawHeader("Authorization", "Basic " + pair.toBase64());
    }

    QByteArray body;
    bool tooLarge = false;
    bool silent = false;
    bool tooLong = false;
    bool certificateRefused = false;
    std::string certificateReasons;
    std::string certificateSha256;

    QEventLoop loop;
    QTimer silence;
    silence.setSingleShot(true);
    QTimer whole;
    whole.setSingleShot(true);
    // Made after everything its handlers use, so that it goes first.
    ++requestCount_;
    // sendCustomRequest carries any method, including the WebDAV ones, with the body as given.
    std::unique_ptr<QNetworkReply> reply(
        manager_->sendCustomRequest(qrequest, request.method, request.body));
    QNetworkReply* r = reply.get();
    // The flag is set before abort, because the aborted reply looks like any other failure and
    // only the flag tells a size refusal apart afterwards.
    const auto refuseTooLarge = [&] {
        tooLarge = true;
        r->abort();
    };
    // Each sign of life restarts the single-shot silence timer, so it fires only after
    // silenceTimeout with no headers, data or progress at all.
    const auto alive = [&] { silence.start(options_.silenceTimeout); };

    // The reply is the context object of these connections, so they cannot outlive it.
    QObject::connect(&silence, &QTimer::timeout, r, [&] {
        silent = true;
        r->abort();
    });
    QObject::connect(&whole, &QTimer::timeout, r, [&] {
        tooLong = true;
        r->abort();
    });
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, [&] {
        alive();
        bool ok = false;
        // A Content-Length above the bound is refused as soon as the headers arrive, before any
        // body is read; a missing or zero length leaves the check to readyRead.
        const qlonglong length = r->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && length > 0 && static_cast<unsigned long long>(length) > options_.maxAnswerBytes)
            refuseTooLarge();
    });
    QObject::connect(r, &QNetworkReply::readyRead, r, [&] {
        alive();
        // Read as it comes, so that an endless answer is cut at the bound rather than held.
        if (static_cast<std::size_t>(body.size()) + static_cast<std::size_t>(r->bytesAvailable()) >
            options_.maxAnswerBytes) {
            refuseTooLarge();
            return;
        }
        // readAll empties Qt's buffer each time, so bytesAvailable counts only what came since,
        // and the sum above is the whole answer so far.
        body += r->readAll();
    });
    QObject::connect(r, &QNetworkReply::uploadProgress, r, [&](qint64, qint64) { alive(); });
    QObject::connect(r, &QNetworkReply::downloadProgress, r, [&](qint64, qint64) { alive(); });
    QObject::connect(r, &QNetworkReply::sslErrors, r, [&](const QList<QSslError>& errors) {
        // The negotiated peer certificate can be null here; the first certificate named by one of
        // the errors is used instead.
        QSslCertificate peer = r->sslConfiguration().peerCertificate();
        if (peer.isNull()) {
            for (const QSslError& error : errors) {
                if (!error.certificate().isNull()) {
                    peer = error.certificate();
                    break;
                }
            }
        }
        const std::string sha256 = CertificateSha256(peer);
        // Only the one certificate the user trusted, recognised by its digest; a server that
        // shows another one is refused like any other.
        if (!sha256.empty() && sha256 == options_.trustedCertificateSha256) {
            r->ignoreSslErrors(errors);
            return;
        }
        // Not aborted here: without ignoreSslErrors the handshake fails and the reply finishes,
        // and this flag then picks the message.
        certificateRefused = true;
        certificateReasons = TlsErrorsText(errors);
        certificateSha256 = sha256;
    });
    // finished ends the loop both for a normal end and after any abort from the timers or the size
    // bound.
    QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    // A reply already finished when sendCustomRequest returned would never emit the quit the loop
    // waits for, so the loop is skipped.
    if (!r->isFinished()) {
        alive();
        whole.start(options_.requestTimeout);
        // User input events stay unprocessed while waiting, so a window's thread runs no click
        // handlers in the middle of a request.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    silence.stop();
    whole.stop();
    // Nothing that happens to the reply from here on (its deletion) may reach the handlers.
    QObject::disconnect(r, nullptr, nullptr, nullptr);

    const std::string what = What(request, request.url);
    // The flags come before the status test because each of them follows an abort, which would
    // otherwise be reported as a plain network failure.
    if (tooLarge)
        throw AnswerTooLarge("Réponse du serveur trop grande (plus de " +
                             Megabytes(options_.maxAnswerBytes) + ") refusée : " + what);
    if (silent)
        throw SyncError("Le serveur ne répond plus (rien reçu depuis " +
                        Seconds(options_.silenceTimeout) + ") : " + what);
    if (tooLong)
        throw SyncError("Le serveur met trop de temps à répondre (plus de " +
                        Seconds(options_.requestTimeout) + ") : " + what);
    if (certificateRefused)
        throw CertificateRefused(
            "Certificat du serveur " + request.url.host().toStdString() +
                " refusé : " + certificateReasons +
                ". Empreinte SHA-256 du certificat : " + ShownSha256(certificateSha256),
            certificateSha256);

    // No status means no HTTP answer came at all: a refused connection, an unknown host and the
    // like, named by NetworkErrorText.
    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw SyncError("Impossible de joindre le serveur " + request.url.host().toStdString() +
                        " : " + NetworkErrorText(*r) + " (" + what + ")");
    // Whatever is still buffered after the last readyRead is added under the same bound.
    if (static_cast<std::size_t>(body.size()) + static_cast<std::size_t>(r->bytesAvailable()) >
        options_.maxAnswerBytes)
        throw AnswerTooLarge("Réponse du serveur trop grande (plus de " +
                             Megabytes(options_.maxAnswerBytes) + ") refusée : " + what);
    body += r->readAll();

    HttpAnswer answer;
    answer.status = status.toInt();
    // The address of this hop; send returns the answer unchanged, so after redirects it is the
    // final address.
    answer.url = request.url;
    answer.body = std::move(body);
    for (const auto& [name, value] : r->rawHeaderPairs())
        answer.headers.emplace_back(name, value);
    // A reply cut in the middle (the server gone after the headers) has a status but no whole
    // body: it must not pass for an answer.
    // Qt reports no error for a body shorter than its announced length when the connection ends
    // early, so the length is checked here (it says nothing of a compressed body's size).
    bool lengthKnown = false;
    const qlonglong announced = answer.header("Content-Length").trimmed().toLongLong(&lengthKnown);
    // A Content-Length of 1000 with 600 bytes read counts as cut short; HEAD answers announce a
    // length without sending a body, so they are exempt.
    const bool cutShort = lengthKnown && answer.header("Content-Encoding").isEmpty() &&
                          request.method != "HEAD" && announced != answer.body.size();
    if (cutShort || r->error() == QNetworkReply::RemoteHostClosedError ||
        r->error() == QNetworkReply::UnknownNetworkError ||
        r->error() == QNetworkReply::ProtocolFailure)
        throw SyncError("Réponse du serveur interrompue avant sa fin : " + what);
    return answer;
}

} // namespace kalepo::sync
