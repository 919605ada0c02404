#pragma once
// Standard output for kalepo-cli's commands: every write is checked, so that a full disk or a
// closed pipe is reported instead of a cut text passing for a whole one.

#include <string_view>

namespace kalepo {

// Standard output refused the text (a full disk, a closed pipe).
struct StandardOutputFailed {};

inline constexpr std::string_view kStandardOutputFailedText =
    "Erreur d'écriture sur la sortie standard.";

// Writes the bytes to standard output; throws StandardOutputFailed when they do not all go.
void WriteToStandardOutput(std::string_view bytes);

} // namespace kalepo
