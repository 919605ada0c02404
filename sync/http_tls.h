#pragma once
// Certificates as the user sees and trusts them: their SHA-256 fingerprint, and why the system's
// store did not vouch for one, in French.

#include <QList>
#include <QSslCertificate>
#include <QSslError>

#include <string>

namespace kalepo::sync {

// Lower-case hex without separators (64 characters); empty for a null certificate.
std::string CertificateSha256(const QSslCertificate& certificate);

// A fingerprint as the user may paste it ("AB:CD:...", "ab cd ...", "abcd..."), made
// lower-case hex without separators; empty when it is not 64 hex digits.
std::string NormalizedSha256(const std::string& text);

// "AB:CD:..." as browsers and openssl show it.
std::string ShownSha256(const std::string& hex);

// The reasons, each once, joined with "; ".
std::string TlsErrorsText(const QList<QSslError>& errors);

} // namespace kalepo::sync
