#include "contact/links.h"

namespace kalepo {

QUrl MailLink(const QString& field) {
    // The field is one address and nothing else: every character that a mailto address would
    // read as more than a character of it ("?" starting header fields such as attach or bcc,
    // "&", "=", "#", "%", "," between recipients, "/", spaces, line breaks) is percent-encoded.
    // What stays as it is are the characters RFC 6068 lets an address hold unencoded.
    const QByteArray address = QUrl::toPercentEncoding(field, "!$'()*+;:@");
    return QUrl::fromEncoded("mailto:" + address, QUrl::StrictMode);
}

std::optional<QUrl> WebLink(const QString& field) {
    QUrl url(field, QUrl::TolerantMode);
    if (url.scheme().isEmpty())
        url = QUrl::fromUserInput(field);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return url;
}

} // namespace kalepo
