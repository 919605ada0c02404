/*
 * Derives the record file's path from the outline's path by replacing the extension of the last
 * path part with ".kxd".
 */
#include "directory_file.h"

namespace kalepo {

namespace {
#ifdef _WIN32
constexpr std::string_view kSeparators = "\\:/";
#else
constexpr std::string_view kSeparators = "/";
#endif
} // namespace

std::string RecordFilePath(std::string_view outlinePath) {
    const auto separator = outlinePath.find_last_of(kSeparators);
    const std::size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
    const auto dot = outlinePath.find_last_of('.');
    std::string path(outlinePath);
    // A dot before the last separator belongs to a folder: "a.b/notes" gives "a.b/notes.kxd".
    if (dot != std::string_view::npos && dot >= nameStart)
        path.erase(dot);
    return path + ".kxd";
}

} // namespace kalepo
