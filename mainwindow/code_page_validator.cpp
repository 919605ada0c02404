/*
 * Judges single-line field text in two tiers: a character outside the code page, or a CR, LF or
 * NUL in a title, makes it Invalid, so the edit is refused outright; a title's leading space or
 * tab only makes it Intermediate. Accepts gives the same verdict as validate returning Acceptable,
 * for callers with no widget.
 */
#include "mainwindow/code_page_validator.h"

#include "directory/codepage.h"

namespace kalepo {

namespace {

bool StartsWithBlank(const QString& text) {
    return !text.isEmpty() && (text[0] == u' ' || text[0] == u'\t');
}

// Characters the field can never hold, wherever they stand.
bool HoldsOnlyStorable(CodePageValidator::Field field, const QString& text) {
    for (const QChar c : text) {
        if (!UnicodeToCp1252(c.unicode()))
            return false;
        if (field == CodePageValidator::Field::Title && (c == u'\r' || c == u'\n' || c == u'\0'))
            return false;
    }
    return true;
}

} // namespace

QString CodePageValidator::WithoutLeadingBlanks(const QString& title) {
    qsizetype start = 0;
    while (start < title.size() && (title[start] == u' ' || title[start] == u'\t'))
        ++start;
    return title.mid(start);
}

bool CodePageValidator::Accepts(Field field, const QString& text) {
    return HoldsOnlyStorable(field, text) && !(field == Field::Title && StartsWithBlank(text));
}

QValidator::State CodePageValidator::validate(QString& input, int&) const {
    if (!HoldsOnlyStorable(field_, input))
        return Invalid;
    // Intermediate lets " x" stay in the field while typing; the title is cleaned afterwards by
    // fixup, which strips every leading space and tab.
    return field_ == Field::Title && StartsWithBlank(input) ? Intermediate : Acceptable;
}

void CodePageValidator::fixup(QString& input) const {
    if (field_ == Field::Title)
        input = WithoutLeadingBlanks(input);
}

} // namespace kalepo
