#pragma once
// The rules of Windows private-profile (INI) files, applied to a file's lines (without their
// line ends). Sections and keys match without regard to case; the first matching section and
// the first matching key in it count. A line "[name]" opens a section; a line with "=" is a
// key, named by what precedes the first "=", blanks around it ignored; a line starting with ";"
// is a comment. A value is the rest of the line with its surrounding blanks removed and, when it
// is enclosed in a pair of double or single quotes, without them; there is no escaping.

#include <QString>
#include <QStringList>

#include <optional>

namespace kalepo {

std::optional<QString> FindIniValue(const QStringList& lines, const QString& section,
                                    const QString& key);

// Replaces the key's value in place, keeping the text before it; otherwise adds the key at the
// end of its section, or the section with the key at the end of the file. Every other line
// stays as it was.
void SetIniValue(QStringList& lines, const QString& section, const QString& key,
                 const QString& value);

// Whether a section, key and value can be written so that they read back the same: no line
// breaks anywhere, no "]" in the section, no "=" in the key and a key that does not look like
// a section or a comment.
bool CanWriteIniValue(const QString& section, const QString& key, const QString& value);

// A decimal integer, optionally signed, or a hexadecimal one after "0x", "0X" or "$" (up to
// eight digits, taken as 32 bits). Nothing when the text is not such an integer.
std::optional<int> ParseIniInt(const QString& text);

} // namespace kalepo
