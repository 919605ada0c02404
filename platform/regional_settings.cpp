#include "platform/regional_settings.h"

#include <QLocale>

namespace kalepo {

QString shortDateText(QDate date, const QLocale& locale) {
    return locale.toString(date, QLocale::ShortFormat);
}

QString longTimeFormat(const QLocale& locale) {
    // Qt's long time format ends with the time zone ("HH:mm:ss t"), which the regional long
    // time format never shows. Drop every "t" outside quoted text.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            result += c;
    }
    return result.trimmed();
}

QString longTimeText(QTime time, const QLocale& locale) {
    return locale.toString(time, longTimeFormat(locale));
}

QTime parseLongTime(const QString& text, const QLocale& locale) {
    return locale.toTime(text, longTimeFormat(locale));
}

QString timeSeparator(const QLocale& locale) {
    // The text between the hour and the minutes, quotes removed.
    const QString format = longTimeFormat(locale);
    qsizetype i = 0;
    while (i < format.size() && format[i].toLower() != QLatin1Char('h'))
        ++i;
    while (i < format.size() && format[i].toLower() == QLatin1Char('h'))
        ++i;
    QString separator;
    while (i < format.size() && format[i] != QLatin1Char('m')) {
        if (format[i] != QLatin1Char('\''))
            separator += format[i];
        ++i;
    }
    return separator.isEmpty() ? QStringLiteral(":") : separator;
}

} // namespace kalepo
