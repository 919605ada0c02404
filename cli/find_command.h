#pragma once
// kalepo-cli find: the entries whose title or any field holds a text, one line per field that
// holds it, and the status a script tests as it tests grep's: 0 something matched, 1 nothing
// did, 2 the command could not look (wrong arguments, a directory that cannot be read).

#include "directory/entry_search.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kalepo {

// The exit status of find, or nothing when the arguments are not find's (the caller then shows
// the usage).
std::optional<int> RunFindCommand(std::string_view command, int argc, char** argv);

// The hits of a whole tree as find prints them, handed out piece by piece: without `json`, one
// line per matching field, "Titre > Sous-titre", the field's name and its text apart by TABs,
// control characters made spaces; with `json`, an array of objects as dump writes its JSON.
// Returns the number of lines (or objects).
std::size_t WriteEntryHits(const DirectoryTree& tree, const EntryMatcher& matcher, bool json,
                           const std::function<void(std::string_view)>& write);

inline constexpr std::string_view kFindUsage =
    "  kalepo-cli find [--json] [--pays=33] [--prefixe=0] FICHIER.kxt TEXTE\n"
    "                                    écrit les fiches dont le titre ou un champ contient "
    "TEXTE\n"
    "                                    (un numéro : par ses chiffres) ; statut 1 si aucune\n";

} // namespace kalepo
