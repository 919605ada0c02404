#pragma once
// A zero byte ends the outline's text for every reader: whatever follows it is not read, and the
// next save drops it. kalepo-cli check tells about it so that a damaged file is noticed first.

#include "directory/directory_file.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kalepo {

std::optional<ZeroByteEnd> FindZeroByteEnd(std::string_view outlineText);

// The outline file's zero byte, read under the folder's lock the caller holds. Throws
// DirectoryError "Impossible d'ouvrir le fichier %s" when the file cannot be read.
std::optional<ZeroByteEnd> OutlineZeroByteEnd(const std::string& outlinePath,
                                              const DirectoryLock& held);

// "Le texte de FICHIER s'arrête à un octet nul (position P) : N octets ignorés"
std::string ZeroByteEndText(std::string_view outlinePath, const ZeroByteEnd& end);

} // namespace kalepo
