#include "directory_error.h"

#include <cerrno>
#include <initializer_list>

namespace kalepo {

namespace {

// The pieces one after the other. (GCC 12 warns wrongly about `"text" + std::string` in
// optimised builds; appending to one string says the same without the noise.)
std::string Joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces)
        text += piece;
    return text;
}

} // namespace

std::string ErrorDisplayText(std::string_view text) {
    std::string shown(text);
    if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.')
        shown += '.';
    return shown;
}

std::string RecordFileErrorText(int errorNumber) {
    switch (errorNumber) {
    case ENOENT:
        return "Fichier introuvable";
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return "Nom de fichier incorrect";
    case EMFILE:
    case ENFILE:
        return "Trop de fichiers ouverts";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: // a folder where the file should be: the system refuses access to it
    case ETXTBSY:
    case EBUSY:
        return "Accès au fichier refusé";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return std::string(kDiskFull);
    case ENOMEM:
        return std::string(kOutOfMemory);
    default:
        return Joined({"Erreur E/S ", std::to_string(errorNumber)});
    }
}

std::string CannotOpenText(std::string_view outlinePath) {
    return Joined({"Impossible d'ouvrir le fichier ", outlinePath});
}

std::string CannotCreateText(std::string_view outlinePath) {
    return Joined({"Impossible de créer le fichier ", outlinePath});
}

std::string BadLevelText(long level, std::string_view titleUtf8) {
    return Joined({"Niveau incorrect (", std::to_string(level), ") pour l'élément \"", titleUtf8,
                   "\""});
}

} // namespace kalepo
