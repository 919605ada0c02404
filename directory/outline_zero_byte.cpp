#include "directory/outline_zero_byte.h"

#include "directory/directory_error.h"
#include "directory/file_io.h"

namespace kalepo {

std::optional<ZeroByteEnd> FindZeroByteEnd(std::string_view outlineText) {
    const auto zero = outlineText.find('\0');
    if (zero == std::string_view::npos)
        return std::nullopt;
    return ZeroByteEnd{.at = zero, .ignored = outlineText.size() - zero};
}

std::optional<ZeroByteEnd> OutlineZeroByteEnd(const std::string& outlinePath,
                                              const DirectoryLock&) {
    std::string text;
    fileio::File outline;
    if (!fileio::OpenExisting(outlinePath, fileio::OpenMode::ReadOnly, outline) ||
        !fileio::ReadAll(outline, text))
        throw DirectoryError(CannotOpenText(outlinePath));
    return FindZeroByteEnd(text);
}

std::string ZeroByteEndText(std::string_view outlinePath, const ZeroByteEnd& end) {
    std::string text = "Le texte de ";
    text += outlinePath;
    text += " s'arrête à un octet nul (position " + std::to_string(end.at) + ") : ";
    text += std::to_string(end.ignored) + (end.ignored == 1 ? " octet ignoré" : " octets ignorés");
    return text;
}

} // namespace kalepo
