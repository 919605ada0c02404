#include "platform/ini_profile.h"

#include "platform/code_page_text.h"
#include "platform/ini_text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kalepo {

namespace {

// The longest text the program reads from the settings file: what fits in its 2048-byte buffer.
constexpr qsizetype kMaxValueLength = 2047;

// The file is Windows-1252 text, as every reader of it expects. Only a value that code page
// cannot hold (a path in another script, say) makes the whole file UTF-8, which is told apart on
// reading (Windows-1252 text with accents is never valid UTF-8 in practice) and kept from then on.
struct IniLines {
    QStringList lines;
    bool utf8 = false;
};

IniLines LinesOf(const QByteArray& bytes) {
    IniLines read;
    QString text;
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8(bytes);
        read.utf8 = !utf8.hasError();
    }
    if (!read.utf8)
        text = FromCodePage(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    read.lines = text.split(QLatin1Char('\n'));
    if (read.lines.back().isEmpty())
        read.lines.removeLast();
    for (QString& line : read.lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return read;
}

QByteArray BytesOf(const IniLines& text) {
    const auto asUtf8 = [&] {
        return (text.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    };
    if (text.utf8)
        return asUtf8();
    const auto bytes = ToCodePage(text.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    return bytes ? QByteArray::fromStdString(*bytes) : asUtf8();
}

enum class FileKind { Missing, Regular, Other };

// Only a regular file is a settings file. Anything else at its path (a named pipe, a link to a
// device) would make a read wait for ever or never end, so it is treated as no file.
FileKind KindOf(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return FileKind::Missing;
    return S_ISREG(st.st_mode) ? FileKind::Regular : FileKind::Other;
#else
    const QFileInfo info(path);
    return !info.exists() ? FileKind::Missing : info.isFile() ? FileKind::Regular : FileKind::Other;
#endif
}

// Opens the file for reading without waiting, and only when it is a regular file.
bool OpenRegularForReading(QFile& file) {
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    return file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
#else
    return file.open(QIODevice::ReadOnly);
#endif
}

// The file's lines: none when it does not exist or is not a regular file; nothing when it exists
// but cannot be read.
std::optional<IniLines> ReadLines(const QString& path) {
    switch (KindOf(path)) {
    case FileKind::Missing:
    case FileKind::Other:
        return IniLines();
    case FileKind::Regular:
        break;
    }
    QFile file(path);
    if (!OpenRegularForReading(file))
        return std::nullopt;
    return LinesOf(file.readAll());
}

// Whether the file can be changed. The rename below would replace a read-only file too,
// as long as the folder is writable, so ask the file itself.
bool MayWrite(const QString& path) {
    switch (KindOf(path)) {
    case FileKind::Missing:
        return true;
    case FileKind::Other:
        return false; // never written through: the write would wait or go to a device
    case FileKind::Regular:
        break;
    }
    QFile file(path);
    return file.open(QIODevice::Append | QIODevice::ExistingOnly);
}

} // namespace

QString IniProfile::readString(const QString& section, const QString& key,
                               const QString& defaultValue) const {
    const auto lines = ReadLines(path_);
    if (!lines)
        return defaultValue;
    const auto value = FindIniValue(lines->lines, section, key);
    if (!value)
        return defaultValue;
    return value->left(kMaxValueLength);
}

int IniProfile::readInt(const QString& section, const QString& key, int defaultValue) const {
    const auto lines = ReadLines(path_);
    const auto value = lines ? FindIniValue(lines->lines, section, key) : std::nullopt;
    if (!value)
        return defaultValue;
    return ParseIniInt(value->left(kMaxValueLength)).value_or(0);
}

bool IniProfile::writeString(const QString& section, const QString& key, const QString& value) {
    return write(IniChanges().setString(section, key, value));
}

bool IniProfile::write(const IniChanges& changes) {
    const auto& entries = changes.entries();
    if (!std::all_of(entries.begin(), entries.end(), [](const IniChanges::Entry& e) {
            return CanWriteIniValue(e.section, e.key, e.value);
        }))
        return false;
    auto lines = ReadLines(path_);
    if (!lines || !MayWrite(path_))
        return false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Between two keys the text is taken as a reader of the file would take it, so that a
        // file turned UTF-8 by one key stays so for the next, exactly as key-by-key writes leave it.
        if (i > 0)
            *lines = LinesOf(BytesOf(*lines));
        SetIniValue(lines->lines, entries[i].section, entries[i].key, entries[i].value);
    }
    const QByteArray bytes = BytesOf(*lines);

    QSaveFile file(path_);
    // A file put by an administrator in a folder the user cannot write to cannot have a new file
    // made beside it; it is then written in place, as long as the file itself may be written.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool IniProfile::writeInt(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

} // namespace kalepo
