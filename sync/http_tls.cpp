/*
 * Turns certificates and TLS errors into what the user reads and compares: SHA-256 fingerprints in
 * a normalised form and a displayed form, and French reasons for the errors Qt reports. The
 * session compares NormalizedSha256 of the trusted fingerprint with CertificateSha256 of the
 * server's certificate, and puts ShownSha256 and TlsErrorsText in its refusal message.
 */
#include "sync/http_tls.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cctype>
#include <vector>

namespace kalepo::sync {

namespace {

std::string ReasonText(const QSslError& error) {
    // Several Qt errors share one message, and TlsErrorsText drops repeated texts, so they appear
    // once; errors not listed fall back to Qt's own wording.
    switch (error.error()) {
    case QSslError::SelfSignedCertificate:
        return "le certificat est auto-signé";
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
        return "le certificat n'est signé par aucune autorité connue du système";
    case QSslError::HostNameMismatch:
        return "le certificat n'est pas celui de ce nom de serveur";
    case QSslError::CertificateExpired:
        return "le certificat a expiré";
    case QSslError::CertificateNotYetValid:
        return "le certificat n'est pas encore valide";
    case QSslError::CertificateRevoked:
        return "le certificat a été révoqué";
    case QSslError::InvalidCaCertificate:
    case QSslError::InvalidPurpose:
    case QSslError::CertificateRejected:
        return "le certificat n'est pas valable pour un serveur";
    case QSslError::CertificateSignatureFailed:
    case QSslError::CertificateBlacklisted:
        return "la signature du certificat n'est pas valable";
    case QSslError::NoPeerCertificate:
        return "le serveur n'a présenté aucun certificat";
    default:
        return error.errorString().toStdString();
    }
}

} // namespace

std::string CertificateSha256(const QSslCertificate& certificate) {
    if (certificate.isNull())
        return {};
    return certificate.digest(QCryptographicHash::Sha256).toHex().toStdString();
}

std::string NormalizedSha256(const std::string& text) {
    std::string hex;
    for (const char c : text) {
        // Separators are dropped wherever they stand, so "AB:CD", "ab cd" and "abcd" all give
        // "abcd"; any other character rejects the whole text.
        if (c == ':' || c == ' ' || c == '\t')
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
        hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Only a full SHA-256 digest, 32 bytes as 64 hex digits, is kept; a shorter or longer paste
    // gives an empty string.
    return hex.size() == 64 ? hex : std::string();
}

std::string ShownSha256(const std::string& hex) {
    std::string shown;
    for (std::size_t i = 0; i < hex.size(); ++i) {
        // A colon goes before every pair after the first, so "abcd" becomes "AB:CD".
        if (i > 0 && i % 2 == 0)
            shown += ':';
        shown += static_cast<char>(std::toupper(static_cast<unsigned char>(hex[i])));
    }
    return shown;
}

std::string TlsErrorsText(const QList<QSslError>& errors) {
    std::string text;
    std::vector<std::string> seen;
    for (const QSslError& error : errors) {
        const std::string reason = ReasonText(error);
        if (std::find(seen.begin(), seen.end(), reason) != seen.end())
            continue;
        seen.push_back(reason);
        if (!text.empty())
            text += "; ";
        text += reason;
    }
    // An empty error list still yields a reason to show.
    return text.empty() ? std::string("certificat refusé") : text;
}

} // namespace kalepo::sync
