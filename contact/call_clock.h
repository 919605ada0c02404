#pragma once
// The call timer's clock: the text on the timer button is the only store of the elapsed time,
// read back and rewritten at every tick.

#include <QLocale>
#include <QString>
#include <QTime>

namespace kalepo {

// What the timer button shows when stopped at zero, and what a reset writes.
inline const QString kCallClockZero = QStringLiteral("00:00:00");

// The format of the clock: the user's long time format, or "HH:mm:ss" where that format does
// not separate hours, minutes and seconds with ":" (it could not read back "00:00:00").
QString CallClockFormat(const QLocale& locale = QLocale::system());

// The time the clock text shows. Read in the clock's format, or as "HH:mm:ss" (the zero text
// under a 12-hour clock); a text that is neither reads as zero.
QTime ParseCallClock(const QString& text, const QLocale& locale = QLocale::system());

// One second later: seconds carry into minutes, minutes into hours, and 24 hours wrap to zero.
QTime AdvanceCallClock(QTime time);

QString FormatCallClock(QTime time, const QLocale& locale = QLocale::system());

// The clock text one tick after `text`.
QString NextCallClockText(const QString& text, const QLocale& locale = QLocale::system());

} // namespace kalepo
