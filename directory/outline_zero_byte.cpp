/*
 * Finds where a zero byte cuts the outline's text and how many bytes it leaves out, either in text
 * already in memory or by reading the file. ReadOutlineText reads the file in pieces of one MiB
 * and stops at the first piece that holds a zero byte. It keeps only the bytes before that zero
 * byte and counts the rest from the file's size. OutlineZeroByteEnd turns a failed read into
 * DirectoryError, and ZeroByteEndText puts the result into words.
 */
#include "directory/outline_zero_byte.h"

#include "directory/directory_error.h"
#include "directory/file_io.h"

#include <algorithm>

namespace kalepo {

std::optional<ZeroByteEnd> FindZeroByteEnd(std::string_view outlineText) {
    const auto zero = outlineText.find('\0');
    if (zero == std::string_view::npos)
        return std::nullopt;
    // The ignored bytes include the zero byte itself: "ab\0cd" gives at 2 and ignored 3.
    return ZeroByteEnd{.at = zero, .ignored = outlineText.size() - zero};
}

std::optional<ZeroByteEnd> OutlineZeroByteEnd(const std::string& outlinePath,
                                              const DirectoryLock&) {
    std::string text;
    std::optional<ZeroByteEnd> end;
    if (!ReadOutlineText(outlinePath, text, end))
        throw DirectoryError(CannotOpenText(outlinePath));
    return end;
}

bool ReadOutlineText(const std::string& outlinePath, std::string& text,
                     std::optional<ZeroByteEnd>& end) {
    text.clear();
    end.reset();
    fileio::File outline;
    fileio::FileFacts facts;
    if (!fileio::OpenExisting(outlinePath, fileio::OpenMode::ReadOnly, outline) ||
        !fileio::DescribeFile(outlinePath, facts))
        return false;
    // Read in pieces up to the zero byte: what follows it is only counted, from the file's size.
    constexpr std::size_t kPiece = 1 << 20;
    // The reservation is capped at 64 pieces, so a large stated size does not reserve all of it up
    // front.
    text.reserve(std::min<std::uint64_t>(facts.size, kPiece * 64));
    for (;;) {
        const std::size_t start = text.size();
        text.resize(start + kPiece);
        std::size_t got = 0;
        if (!fileio::ReadUpTo(outline, text.data() + start, kPiece, got))
            return false;
        text.resize(start + got);
        const auto zero = std::string_view(text).find('\0', start);
        if (zero != std::string_view::npos) {
            text.resize(zero);
            // The larger of the stated size and the bytes read is used, so a file that has grown
            // since DescribeFile still gives a count that is not negative.
            const std::uint64_t size = std::max<std::uint64_t>(facts.size, start + got);
            end = ZeroByteEnd{.at = zero, .ignored = static_cast<std::size_t>(size - zero)};
            break;
        }
        // A short read means the end of the file. A full piece may have more after it, so the loop
        // reads again.
        if (got < kPiece)
            break;
    }
    text.shrink_to_fit();
    return true;
}

std::string ZeroByteEndText(std::string_view outlinePath, const ZeroByteEnd& end) {
    std::string text = "Le texte de ";
    text += outlinePath;
    text += " s'arrête à un octet nul (position " + std::to_string(end.at) + ") : ";
    text += std::to_string(end.ignored) + (end.ignored == 1 ? " octet ignoré" : " octets ignorés");
    return text;
}

} // namespace kalepo
