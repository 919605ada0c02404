#pragma once
// The error that stops a directory operation. Its text is the exact French message, in UTF-8.

#include <stdexcept>
#include <string>
#include <string_view>

namespace kalepo {

class DirectoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text as the general error box shows it: a full stop is added unless the last character's
// code is that of the full stop (46) or lower.
std::string ErrorDisplayText(std::string_view text);

// The message for a failed record-file operation, from the system's error number.
std::string RecordFileErrorText(int errorNumber);

inline constexpr std::string_view kIndexError = "Index incorrect";
inline constexpr std::string_view kOutOfMemory = "Mémoire insuffisante";
inline constexpr std::string_view kReadPastEnd = "Lecture au-delà de la fin de fichier";
inline constexpr std::string_view kDiskFull = "Disque plein";
inline constexpr std::string_view kBadFileName = "Nom de fichier incorrect";

std::string CannotOpenText(std::string_view outlinePath);
std::string CannotCreateText(std::string_view outlinePath);
std::string BadLevelText(long level, std::string_view titleUtf8);

} // namespace kalepo
