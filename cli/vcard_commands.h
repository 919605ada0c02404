#pragma once
// kalepo-cli's two vCard commands: arguments in, messages out; the work is the vCard library's.

#include <optional>
#include <string_view>

namespace kalepo {

// The exit status of export-vcard or import-vcard, or nothing when the arguments are not one of
// them. A DirectoryError is left to the caller, which reports it as for every command.
std::optional<int> RunVCardCommand(std::string_view command, int argc, char** argv);

inline constexpr std::string_view kVCardUsage =
    "  kalepo-cli export-vcard FICHIER.kxt [SORTIE.vcf]  écrit les fiches en vCard 3.0\n"
    "                                    (sur la sortie standard sans SORTIE ou avec -)\n"
    "  kalepo-cli export-vcard --split DOSSIER FICHIER.kxt\n"
    "                                    écrit une fiche par fichier UID.vcf dans un nouveau "
    "dossier\n"
    "  kalepo-cli import-vcard ENTREE.vcf FICHIER.kxt    ajoute les fiches d'un fichier vCard\n";

} // namespace kalepo
