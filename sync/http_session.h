#pragma once
// Synchronous HTTP over Qt Network for the CardDAV client: each request runs in a local event
// loop of the calling thread, so that a command-line program without a running event loop and a
// worker thread of the window can both use it (the thread needs a QCoreApplication to exist, not
// to run). A session belongs to the thread that made it.
//
// What the session enforces for every request, whatever the caller asks: the address rules of
// http_url_policy.h (checked before any connection), redirects followed by hand (method and body
// kept, at most five, never from HTTPS to HTTP), certificates checked against the system's store
// unless the one the user trusted is shown, time-outs, an answer size bound, and a 401 ending in
// AuthenticationRefused. The password goes only into the Authorization header.

#include "sync/carddav_errors.h"

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QNetworkAccessManager;

namespace kalepo::sync {

struct HttpSessionOptions {
    std::string user;
    std::string password;
    std::string trustedCertificateSha256; // any form NormalizedSha256 takes; empty: none
    // A request fails when nothing at all came or went for this long...
    std::chrono::milliseconds silenceTimeout{30'000};
    // ... or when it takes longer than this all in all.
    std::chrono::milliseconds requestTimeout{600'000};
    std::size_t maxAnswerBytes = std::size_t{64} << 20;
};

// An answer over HttpSessionOptions::maxAnswerBytes, cut off: the caller may ask for less.
class AnswerTooLarge : public SyncError {
public:
    using SyncError::SyncError;
};

using HttpHeaders = std::vector<std::pair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method;
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
};

struct HttpAnswer {
    int status = 0;
    QUrl url; // the address that answered, after any redirects
    HttpHeaders headers;
    QByteArray body;
    // The header's value (names compared without case), empty when absent.
    QByteArray header(const QByteArray& name) const;
};

class HttpSession {
public:
    static constexpr int kMaxRedirects = 5;

    explicit HttpSession(HttpSessionOptions options);
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // Any status but 401 comes back as an answer; everything else that goes wrong throws
    // SyncError (CertificateRefused, AuthenticationRefused for their cases).
    HttpAnswer send(const HttpRequest& request);

    // Every request that went to a server, redirects included.
    std::size_t requestCount() const { return requestCount_; }

private:
    HttpAnswer sendOnce(const HttpRequest& request);

    HttpSessionOptions options_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    std::size_t requestCount_ = 0;
};

} // namespace kalepo::sync
