/*
 * Keeps a running call duration as text in the locale's long time format. The text is parsed,
 * advanced by one second and formatted again. "HH:mm:ss" is used whenever the locale's format has
 * no seconds or no ":" separator.
 */
#include "contact/call_clock.h"

#include "platform/regional_settings.h"

namespace kalepo {

namespace {

const QString kFallbackFormat = QStringLiteral("HH:mm:ss");

} // namespace

QString CallClockFormat(const QLocale& locale) {
    const QString format = longTimeFormat(locale);
    // Without seconds, or with another separator, the clock could not count or not read itself.
    if (timeSeparator(locale) != QLatin1String(":") || !format.contains(QLatin1Char('s')))
        return kFallbackFormat;
    return format;
}

QTime ParseCallClock(const QString& text, const QLocale& locale) {
    QTime time = locale.toTime(text, CallClockFormat(locale));
    if (!time.isValid())
        time = QTime::fromString(text, kFallbackFormat);
    // Text that neither format reads restarts the clock at 00:00:00.
    return time.isValid() ? time : QTime(0, 0);
}

QTime AdvanceCallClock(QTime time) {
    int hours = time.hour();
    int minutes = time.minute();
    int seconds = time.second() + 1;
    if (seconds == 60) {
        seconds = 0;
        ++minutes;
    }
    if (minutes == 60) {
        minutes = 0;
        ++hours;
    }
    // 23:59:59 advances to 00:00:00; milliseconds are kept.
    if (hours == 24)
        hours = 0;
    return QTime(hours, minutes, seconds, time.msec());
}

QString FormatCallClock(QTime time, const QLocale& locale) {
    return locale.toString(time, CallClockFormat(locale));
}

QString NextCallClockText(const QString& text, const QLocale& locale) {
    return FormatCallClock(AdvanceCallClock(ParseCallClock(text, locale)), locale);
}

} // namespace kalepo
