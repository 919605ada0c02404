#include "directory/side_pair_name.h"

#include "directory/directory_file.h"
#include "directory/file_io.h"

#include <cstdio>

namespace kalepo {

namespace {

bool EitherExists(const std::string& outlinePath) {
    return fileio::Examine(outlinePath).exists ||
           fileio::Examine(RecordFilePath(outlinePath)).exists;
}

} // namespace

std::string SidePairPath(const std::string& outlinePath, const std::tm& t, SideOrigin origin) {
    // The name is cut where the record file's name is: before the extension of the file name.
    const auto slash = outlinePath.find_last_of('/');
    const auto nameStart = slash == std::string::npos ? 0 : slash + 1;
    auto dot = outlinePath.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart)
        dot = outlinePath.size();
    const std::string stem = outlinePath.substr(0, dot);
    const std::string extension = outlinePath.substr(dot);

    char when[40];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d-%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min);
    for (int n = 1;; ++n) {
        // Appended piece by piece: GCC 12 warns wrongly about `" " + std::string` in optimised
        // builds.
        std::string path = stem;
        path += origin == SideOrigin::Kalepo ? " (Kalepo " : " (conserv\xC3\xA9 ";
        path += when;
        if (n > 1) {
            path += ' ';
            path += std::to_string(n);
        }
        path += ')';
        path += extension;
        if (!EitherExists(path))
            return path;
    }
}

std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

} // namespace kalepo
