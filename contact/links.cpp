#include "contact/links.h"

namespace kalepo {

QUrl MailLink(const QString& field) {
    return QUrl(QStringLiteral("mailto:") + field, QUrl::TolerantMode);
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
