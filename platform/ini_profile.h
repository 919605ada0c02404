#pragma once
// The settings file, read and written with the rules of Windows private-profile files (see
// ini_text.h), not with QSettings, which writes "[Last%20File]" and doubles backslashes.
// Every call reads or writes the file afresh, as the Windows service does. The file's bytes are
// Windows-1252 text, unless a value needs characters beyond it (a path in another script): the
// file is then written, and recognised on reading, as UTF-8. Lines end with CR LF (LF alone is
// read too).

#include <QString>

namespace kalepo {

class IniProfile {
public:
    explicit IniProfile(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }

    // The key's value, cut to 2047 characters; the default when the file, the section or the
    // key is missing.
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = QString()) const;
    // The key's value as an integer (ParseIniInt): the default when the key is missing, 0 when
    // its value is not an integer.
    int readInt(const QString& section, const QString& key, int defaultValue = 0) const;

    // Sets the key, creating the file, the section and the key as needed and keeping every
    // other line. The new file is written beside the old one and then put in its place, with
    // the old one's permissions, so a failure leaves the file as it was. False on failure: the
    // file or its folder cannot be written, or the text would not read back the same (a line
    // break, for one).
    bool writeString(const QString& section, const QString& key, const QString& value);
    // In decimal, with "-" when negative.
    bool writeInt(const QString& section, const QString& key, int value);

private:
    QString path_;
};

} // namespace kalepo
