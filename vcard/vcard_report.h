#pragma once
// The import's report in words, as kalepo-cli prints it (French, like the program).

#include "vcard_import.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kalepo::vcard {

// "3 fiches ajoutées", "1 fiche ajoutée", "0 fiche ajoutée".
std::string AddedText(std::size_t added);

// One line for a card whose text was cut or changed, e.g.
// « Fiche 4 (Zoë Ω) : Titre, 1 caractère remplacé par "?" (absent de la page de code) ; Notes,
// coupé à 255 caractères (il y en avait 300) ».
std::string CardReportText(const CardReport& report);

// One line for what the file held besides its cards, e.g. « Ligne 40 : fiche sans END:VCARD,
// ignorée ».
std::string FileNoteText(const FileNote& note);

// Every line after the count: the cards' and the file's, in the file's order.
std::vector<std::string> ImportReportLines(const ImportResult& result);

} // namespace kalepo::vcard
