#include "mainwindow/code_page_validator.h"

#include "directory/codepage.h"

namespace kalepo {

bool CodePageValidator::Accepts(Field field, const QString& text) {
    for (const QChar c : text) {
        if (!UnicodeToCp1252(c.unicode()))
            return false;
        if (field == Field::Title && (c == u'\r' || c == u'\n' || c == u'\0'))
            return false;
    }
    if (field == Field::Title && !text.isEmpty() && (text[0] == u' ' || text[0] == u'\t'))
        return false;
    return true;
}

QValidator::State CodePageValidator::validate(QString& input, int&) const {
    return Accepts(field_, input) ? Acceptable : Invalid;
}

} // namespace kalepo
