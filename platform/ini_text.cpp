/*
 * Applies the private-profile rules to a file's lines: headers and key lines are recognised after
 * trimming C-locale blanks, a section is the first header of that name, and it runs to the next
 * header. FindIniValue and SetIniValue share these scans, so reading and writing agree on the line
 * a key lives on. CanWriteIniValue vets text before it is set, and ParseIniInt turns a value into
 * a 32-bit integer.
 */
#include "platform/ini_text.h"

#include <cstdint>

namespace kalepo {

namespace {

// The blanks the Windows service trims: those of the C locale's isspace.
bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n') || c == QLatin1Char('\v') || c == QLatin1Char('\f');
}

// Only those six are cut, not the other Unicode spaces that QString::trimmed would remove.
QString TrimBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<QString> SectionOf(const QString& line) {
    const QString trimmed = TrimBlanks(line);
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    // The last "]" closes the name, so "[a]b]" names "a]b" and text after it is ignored; a "["
    // with no "]" is no header, while "[]" names the empty section.
    const qsizetype close = trimmed.lastIndexOf(QLatin1Char(']'));
    if (close < 1)
        return std::nullopt;
    return TrimBlanks(QStringView(trimmed).sliced(1, close - 1));
}

// The key of a key line, and where its "=" is.
struct KeyLine {
    QString key;
    qsizetype equals;
};

std::optional<KeyLine> KeyOf(const QString& line) {
    const QString trimmed = TrimBlanks(line);
    // A comment or header line is never a key, even when it holds "="; the "=" is found in the
    // untrimmed line so that ValueOf and SetIniValue index the original text.
    if (trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    return KeyLine{TrimBlanks(QStringView(line).first(equals)), equals};
}

QString ValueOf(const QString& line, qsizetype equals) {
    QString value = TrimBlanks(QStringView(line).sliced(equals + 1));
    // Quotes go only when both ends match: "\"x\"" gives x, while "\"x'" and a lone "\"" stay as
    // they are.
    if (value.size() >= 2 &&
        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value;
}

// The index of the section's header line, or nothing.
std::optional<qsizetype> FindSection(const QStringList& lines, const QString& section) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = SectionOf(lines[i]);
        if (name && SameName(*name, section))
            return i;
    }
    return std::nullopt;
}

// One past the section's last line: the next header or the end of the file.
qsizetype SectionEnd(const QStringList& lines, qsizetype header) {
    qsizetype i = header + 1;
    while (i < lines.size() && !SectionOf(lines[i]))
        ++i;
    return i;
}

// The value of a digit in the base, or -1.
int DigitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (base == 16 && u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (base == 16 && u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

std::optional<int> ParseDigits(QStringView digits, int base, bool negative) {
    if (digits.isEmpty())
        return std::nullopt;
    // Hexadecimal takes the whole 32 bits ("$FFFFFFFF" is -1); decimal stays in int's range.
    const std::int64_t limit = base == 16 ? 0xFFFFFFFFLL : (negative ? 0x80000000LL : 0x7FFFFFFFLL);
    std::int64_t value = 0;
    for (QChar c : digits) {
        const int digit = DigitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        if (value > limit)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // Going through uint32 lets hexadecimal above 0x7FFFFFFF wrap into negative ints, and "-$1"
    // gives -1.
    return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
}

} // namespace

std::optional<QString> FindIniValue(const QStringList& lines, const QString& section,
                                    const QString& key) {
    const auto header = FindSection(lines, section);
    if (!header)
        return std::nullopt;
    const qsizetype end = SectionEnd(lines, *header);
    // Only lines before the next header are searched, so a same-named key in a later section, or
    // in a second section of the same name, is never found.
    for (qsizetype i = *header + 1; i < end; ++i) {
        const auto keyLine = KeyOf(lines[i]);
        if (keyLine && SameName(keyLine->key, key))
            return ValueOf(lines[i], keyLine->equals);
    }
    return std::nullopt;
}

void SetIniValue(QStringList& lines, const QString& section, const QString& key,
                 const QString& value) {
    const auto header = FindSection(lines, section);
    if (!header) {
        // Sections are set apart by an empty line.
        if (!lines.isEmpty() && !TrimBlanks(lines.back()).isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines.append(key + QLatin1Char('=') + value);
        return;
    }
    const qsizetype end = SectionEnd(lines, *header);
    // Starting at the header puts a new key after the section's last non-blank line, ahead of the
    // blank lines parting it from the next section, and right under the header in an empty
    // section.
    qsizetype lastFilled = *header;
    for (qsizetype i = *header + 1; i < end; ++i) {
        const auto keyLine = KeyOf(lines[i]);
        if (keyLine && SameName(keyLine->key, key)) {
            // Keep the key as it was spelt and the blanks after "=".
            qsizetype start = keyLine->equals + 1;
            while (start < lines[i].size() && IsBlank(lines[i][start]))
                ++start;
            // Example: "Name =  old" keeps "Name =  " and becomes "Name =  new".
            lines[i] = lines[i].first(start) + value;
            return;
        }
        if (!TrimBlanks(lines[i]).isEmpty())
            lastFilled = i;
    }
    lines.insert(lastFilled + 1, key + QLatin1Char('=') + value);
}

bool CanWriteIniValue(const QString& section, const QString& key, const QString& value) {
    const auto hasBreak = [](const QString& text) {
        return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    };
    // The key is judged as KeyOf would read it back: trimmed, it must be non-empty and start
    // neither a header nor a comment.
    const QString trimmedKey = TrimBlanks(key);
    return !hasBreak(section) && !hasBreak(key) && !hasBreak(value) &&
           !section.contains(QLatin1Char(']')) && !key.contains(QLatin1Char('=')) &&
           !trimmedKey.isEmpty() && !trimmedKey.startsWith(QLatin1Char('[')) &&
           !trimmedKey.startsWith(QLatin1Char(';'));
}

std::optional<int> ParseIniInt(const QString& text) {
    QStringView rest(text);
    bool negative = false;
    // One sign is taken, before any "$" or "0x"; a second sign, or a leading blank as in " 5",
    // makes the digits invalid and gives nothing.
    if (rest.startsWith(QLatin1Char('+')) || rest.startsWith(QLatin1Char('-'))) {
        negative = rest.front() == QLatin1Char('-');
        rest = rest.sliced(1);
    }
    if (rest.startsWith(QLatin1Char('$')))
        return ParseDigits(rest.sliced(1), 16, negative);
    if (rest.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return ParseDigits(rest.sliced(2), 16, negative);
    return ParseDigits(rest, 10, negative);
}

} // namespace kalepo
