#pragma once
// Single-line fields accept only what the record or the outline can store as it is: characters
// of the code page, and for a title no line break. Refused input is not taken at all, typed or
// pasted. A title's leading blank (which the outline file would read back as a deeper level) is
// let through while the user types, since deleting a first word passes through one, and is
// dropped when the title is taken.

#include <QValidator>

namespace kalepo {

class CodePageValidator : public QValidator {
    Q_OBJECT
public:
    enum class Field { Entry, Title };
    explicit CodePageValidator(Field field, QObject* parent = nullptr)
        : QValidator(parent), field_(field) {}

    State validate(QString& input, int& position) const override;
    // Drops a title's leading blanks.
    void fixup(QString& input) const override;
    static bool Accepts(Field field, const QString& text);
    static QString WithoutLeadingBlanks(const QString& title);

private:
    Field field_;
};

} // namespace kalepo
