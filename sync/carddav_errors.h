#pragma once
// The failures of the CardDAV client that a caller may answer rather than only show: a password
// the server refused (ask for it once again, never in a loop) and a certificate that could not be
// checked (show its fingerprint; the user may trust that one certificate).

#include "sync/sync_types.h"

#include <string>

namespace kalepo::sync {

inline constexpr const char* kPasswordRefused = "Identifiant ou mot de passe refusé par le serveur";

class AuthenticationRefused : public SyncError {
public:
    AuthenticationRefused() : SyncError(kPasswordRefused) {}
};

class CertificateRefused : public SyncError {
public:
    CertificateRefused(const std::string& message, std::string sha256)
        : SyncError(message), sha256_(std::move(sha256)) {}
    // The refused certificate's SHA-256 digest, lower-case hex without separators: what goes in
    // Account::trustedCertificateSha256 once the user trusts it.
    const std::string& sha256() const { return sha256_; }

private:
    std::string sha256_;
};

} // namespace kalepo::sync
