#pragma once
// Dates and times as the user's regional settings (QLocale::system()) write them. The locale
// can be given, so that the rules can be checked under any regional settings.

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace kalepo {

// The date in the user's short date format ("05/03/2024" in France).
QString shortDateText(QDate date, const QLocale& locale = QLocale::system());

// The user's long time format without a time zone ("HH:mm:ss" in France): the hour, minutes
// and seconds, and the morning/afternoon marker of a 12-hour clock where the user has one.
QString longTimeFormat(const QLocale& locale = QLocale::system());

// The time in that format ("09:05:00").
QString longTimeText(QTime time, const QLocale& locale = QLocale::system());

// The time written in that format, or an invalid time when the text is not one.
QTime parseLongTime(const QString& text, const QLocale& locale = QLocale::system());

// What separates hours from minutes in that format; ":" when it shows none.
QString timeSeparator(const QLocale& locale = QLocale::system());

} // namespace kalepo
