/*
 * Keeps a plain-text editor within what a record can store. Typed keys and input-method commits
 * are checked with fits; pasted or dropped text is checked for the code page and cut to roomLeft.
 * storedText and setStoredText convert between the editor's text and code-page bytes with CR LF
 * line ends.
 */
#include "mainwindow/memo_edit.h"

#include "directory/codepage.h"
#include "platform/code_page_text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

namespace kalepo {

namespace {

bool IsLineBreak(QChar c) {
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n' || c == u'\r';
}

// The editor's raw text (paragraph and line separators, no-break spaces kept as they are).
QString RawText(const QPlainTextEdit& memo) {
    return memo.document()->toRawText();
}

bool HoldsOnlyCodePage(const QString& text) {
    for (const QChar c : text) {
        // A character for which UnicodeToCp1252 gives a false value has no place in the code page.
        // Line breaks pass this check, as they are stored as CR LF.
        if (!IsLineBreak(c) && !UnicodeToCp1252(c.unicode()))
            return false;
    }
    return true;
}

} // namespace

MemoEdit::MemoEdit(QWidget* parent) : QPlainTextEdit(parent) {}

int MemoEdit::StoredLength(const QString& text) {
    int length = 0;
    for (int i = 0; i < text.size(); ++i) {
        // For "a\r\nb" the count is 1 + 2 + 1 = 4, the same as for "a\nb".
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // a CR LF pair counts once, as the two bytes below
        length += IsLineBreak(text[i]) ? 2 : 1;
    }
    return length;
}

std::string MemoEdit::storedText() const {
    QString text;
    const QString raw = RawText(*this);
    text.reserve(raw.size() + 16);
    for (const QChar c : raw) {
        if (IsLineBreak(c))
            text += QStringLiteral("\r\n");
        else
            text += c;
    }
    // Every character came in through the code-page checks below or from a stored text.
    return ToCodePage(text).value_or(std::string());
}

void MemoEdit::setStoredText(std::string_view bytes) {
    // Comparing stored forms first leaves the document, its undo history and its cursor untouched
    // when the record holds what is already shown.
    if (storedText() == bytes)
        return;
    QString text = FromCodePage(bytes);
    // CR LF pairs are replaced first, then each lone CR, so every break becomes exactly one LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    setPlainText(text);
}

int MemoEdit::roomLeft() const {
    const QString selected = textCursor().selectedText();
    // With a limit of 255, a text of stored length 250 and a selection of stored length 3, the
    // room is 255 - 250 + 3 = 8.
    return maxLength_ - StoredLength(RawText(*this)) + StoredLength(selected);
}

bool MemoEdit::fits(const QString& text) const {
    return HoldsOnlyCodePage(text) && StoredLength(text) <= roomLeft();
}

void MemoEdit::keyPressEvent(QKeyEvent* event) {
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString typed = lineBreak ? QStringLiteral("\n") : event->text();
    // Only keys that insert text are checked. Keys whose text is empty or a control character,
    // such as Backspace or Ctrl with a letter, pass unchecked.
    const bool inserts =
        lineBreak || (!typed.isEmpty() && typed[0].isPrint()) || typed == QStringLiteral("\t");
    // Paste is left out here because insertFromMimeData takes its own share of the room.
    if (inserts && !event->matches(QKeySequence::Paste) && !fits(typed)) {
        QApplication::beep();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MemoEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() && !fits(event->commitString())) {
        QApplication::beep();
        // An empty event is passed on instead, which ends the composition without inserting the
        // refused text.
        QInputMethodEvent refused;
        QPlainTextEdit::inputMethodEvent(&refused);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool MemoEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText();
}

void MemoEdit::insertFromMimeData(const QMimeData* source) {
    QString text = source->text();
    if (!HoldsOnlyCodePage(text)) {
        QApplication::beep();
        return;
    }
    // Only what fits is taken, as a single-line field takes only its maximum length.
    const int room = roomLeft();
    int taken = 0;
    int length = 0;
    while (taken < text.size()) {
        const bool pair =
            text[taken] == u'\r' && taken + 1 < text.size() && text[taken + 1] == u'\n';
        const int step = IsLineBreak(text[taken]) ? 2 : 1;
        // A break that would pass the room is not split. With room 3 and "ab\r\nc", "ab" is taken
        // and the pair and "c" are left out.
        if (length + step > room)
            break;
        length += step;
        taken += pair ? 2 : 1;
    }
    if (taken < text.size())
        QApplication::beep();
    text.truncate(taken);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    insertPlainText(text);
}

} // namespace kalepo
