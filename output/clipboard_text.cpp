/*
 * Builds the clipboard text for the shown entry: labelled lines joined with CR LF, most values
 * stripped of trailing whitespace and control characters.
 */
#include "output/clipboard_text.h"

namespace kalepo {

QString RightTrimmed(const QString& text) {
    qsizetype end = text.size();
    // Every code at or below 32 counts as trailing, so "ab \t\r\n" gives "ab", and a text made
    // only of such characters gives an empty string.
    while (end > 0 && text[end - 1].unicode() <= 32)
        --end;
    return text.left(end);
}

QString ClipboardText(const ShownEntry& entry) {
    const QString crlf = QStringLiteral("\r\n");
    // Only the title is left untrimmed. The address and the notes begin on the line after their
    // labels.
    return QStringLiteral("Nom :") + entry.title + crlf +                         //
           QStringLiteral("Tel privé : ") + RightTrimmed(entry.telPrive) + crlf + //
           QStringLiteral("Tel pro : ") + RightTrimmed(entry.telPro) + crlf +     //
           QStringLiteral("Tel Fax : ") + RightTrimmed(entry.telFax) + crlf +     //
           QStringLiteral("Tel Mobile : ") + RightTrimmed(entry.telMobile) + crlf +
           QStringLiteral("Mail : ") + RightTrimmed(entry.mail) + crlf +             //
           QStringLiteral("Web : ") + RightTrimmed(entry.web) + crlf +               //
           QStringLiteral("Adresse :") + crlf + RightTrimmed(entry.address) + crlf + //
           QStringLiteral("Notes :") + crlf + RightTrimmed(entry.notes);
}

} // namespace kalepo
