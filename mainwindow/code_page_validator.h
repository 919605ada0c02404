#pragma once
// Single-line fields accept only what the record or the outline can store as it is: characters
// of the code page, and for a title neither a line break nor a leading blank (which the outline
// file would read back as a deeper level). Refused input is not taken at all, typed or pasted.

#include <QValidator>

namespace kalepo {

class CodePageValidator : public QValidator {
    Q_OBJECT
public:
    enum class Field { Entry, Title };
    explicit CodePageValidator(Field field, QObject* parent = nullptr)
        : QValidator(parent), field_(field) {}

    State validate(QString& input, int& position) const override;
    static bool Accepts(Field field, const QString& text);

private:
    Field field_;
};

} // namespace kalepo
