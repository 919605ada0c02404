#pragma once
// The settings file, read and written with the rules of Windows private-profile files (see
// ini_text.h), not with QSettings, which writes "[Last%20File]" and doubles backslashes.
// Every call reads or writes the file afresh, as the Windows service does. The file's bytes are
// Windows-1252 text, unless a value needs characters beyond it (a path in another script): the
// file is then written, and recognised on reading, as UTF-8. Lines end with CR LF (LF alone is
// read too).

#include <QString>

#include <vector>

namespace kalepo {

// Keys to set in one write of the settings file, in the order given: the file then reads as if
// each had been written by its own writeString, in that order, at the cost of one read, one
// write, one flush and one rename.
class IniChanges {
public:
    IniChanges& setString(const QString& section, const QString& key, const QString& value) {
        entries_.push_back({section, key, value});
        return *this;
    }
    // In decimal, with "-" when negative.
    IniChanges& setInt(const QString& section, const QString& key, int value) {
        return setString(section, key, QString::number(value));
    }

    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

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
    // the old one's permissions, so a failure leaves the file as it was; where no file can be
    // made beside it (a folder the user may not write to), the existing file is written in
    // place. False on failure: the file cannot be written, or the text would not read back the
    // same (a line break, for one). Anything but a regular file at the path (a named pipe, a
    // device) reads as a missing file and is never written.
    bool writeString(const QString& section, const QString& key, const QString& value);
    // In decimal, with "-" when negative.
    bool writeInt(const QString& section, const QString& key, int value);
    // Sets every key of the changes in one write, as writeString does one. All or nothing: when
    // any of them could not be written (see writeString), nothing is written and the result is
    // false.
    bool write(const IniChanges& changes);

private:
    QString path_;
};

} // namespace kalepo
