/*
 * Turns an import's outcome into the French lines the report prints. ChangeText words one change,
 * CardReportText puts a card's changes after its shortened title, and FileNoteText words what the
 * file held outside its cards. ImportReportLines interleaves the card lines and the note lines by
 * line number. Each card line passes through VisibleText last, so control bytes that came from the
 * file come out escaped.
 */
#include "vcard_report.h"

#include "directory/codepage.h"
#include "vcard_text.h"

namespace kalepo::vcard {

namespace {

std::string Plural(std::size_t n, std::string_view singular, std::string_view plural) {
    // French counts 0 and 1 in the singular.
    return std::to_string(n) + " " + std::string(n > 1 ? plural : singular);
}

// The first five kinds concern the card as a whole and return without the field's label. For
// NestedCard and MalformedLine, `count` holds a line number, not a count. Every other kind starts
// with the field's label and a comma.
std::string ChangeText(const Change& change) {
    // What concerns the whole card names no field.
    if (change.kind == Change::UnknownCharset)
        return "jeu de caractères " + change.labels + " inconnu, lu comme " +
               (change.readAsUtf8 ? "UTF-8" : "Windows-1252");
    if (change.kind == Change::BinaryText)
        return change.labels + " ignoré (BASE64 qui n'est pas du texte)";
    if (change.kind == Change::NestedCard)
        return "fiche imbriquée ignorée (ligne " + std::to_string(change.count) + ")";
    if (change.kind == Change::NoField)
        return change.labels + " ignoré (aucun champ ne peut le recevoir)";
    if (change.kind == Change::MalformedLine)
        return "ligne " + std::to_string(change.count) + " illisible, ignorée";
    std::string text(change.label);
    text += ", ";
    switch (change.kind) {
    case Change::Cut:
        text += "coupé à " + Plural(change.capacity, "caractère", "caractères") +
                " (il y en avait " + std::to_string(change.count) + ")";
        break;
    case Change::Replaced:
        // The count sets the number of both the phrase and "absent": 1 gives "1 caractère remplacé
        // par "?" (absent …)", and 3 gives "3 caractères remplacés par "?" (absents …)".
        text += Plural(change.count, "caractère remplacé", "caractères remplacés") +
                " par \"?\" (" + (change.count > 1 ? "absents" : "absent") + " de la page de code)";
        break;
    case Change::LineBreaks:
        text += "retours à la ligne remplacés par des espaces";
        break;
    case Change::Tabs:
        text += "tabulations remplacées par des espaces";
        break;
    case Change::Controls:
        text += Plural(change.count, "caractère de contrôle supprimé",
                       "caractères de contrôle supprimés");
        break;
    case Change::DepthCut:
        text += "coupé à " + std::to_string(change.capacity) + " niveaux (il y en avait " +
                std::to_string(change.count) + ")";
        break;
    case Change::LeadingBlanks:
        text += "blancs du début supprimés";
        break;
    case Change::ExtrasInNotes:
        text += Plural(change.count, "valeur en plus ajoutée", "valeurs en plus ajoutées") + " (" +
                change.labels + ")";
        break;
    // These kinds have already returned above and never get here; they are listed so that the
    // switch names every kind.
    case Change::UnknownCharset:
    case Change::BinaryText:
    case Change::NestedCard:
    case Change::MalformedLine:
    case Change::NoField:
        break;
    }
    return text;
}

} // namespace

std::string AddedText(std::size_t added) {
    return Plural(added, "fiche ajoutée", "fiches ajoutées");
}

std::string CardReportText(const CardReport& report) {
    // A title may be as long as a whole card's text: the line names the card, it need not repeat
    // it. The title is in the code page, one byte a character, so it is cut before converting.
    constexpr std::size_t kShownTitle = 60;
    // substr counts bytes, which are characters in the code page. A 75-character title keeps its
    // first 60 and gains the ellipsis, while a 60-character title is shown whole. Cutting after
    // converting could split a multibyte character.
    std::string title = Cp1252ToUtf8(std::string_view(report.title).substr(0, kShownTitle));
    if (report.title.size() > kShownTitle)
        title += "\xE2\x80\xA6"; // …
    std::string text = "Fiche " + std::to_string(report.card) + " (" + title + ") : ";
    // Changes are joined with " ; " in the order the report holds them.
    for (std::size_t i = 0; i < report.changes.size(); ++i) {
        if (i > 0)
            text += " ; ";
        text += ChangeText(report.changes[i]);
    }
    // Titles, character sets and property names come from the file: no control character in
    // them may reach the terminal as one.
    return VisibleText(text);
}

std::string FileNoteText(const FileNote& note) {
    const std::string line = "Ligne " + std::to_string(note.line) + " : ";
    switch (note.kind) {
    case FileNote::StrayLine:
        return line + "hors d'une fiche, ignorée";
    case FileNote::CutShort:
        return line + "fiche sans END:VCARD, ignorée";
    }
    // Reached only when `kind` holds none of the listed values; the line then carries just its
    // number.
    return line;
}

std::vector<std::string> ImportReportLines(const ImportResult& result) {
    std::vector<std::string> lines;
    // One line is made per card report and per note, so the reserve is exact.
    lines.reserve(result.changed.size() + result.notes.size());
    auto card = result.changed.begin();
    auto note = result.notes.begin();
    while (card != result.changed.end() || note != result.notes.end()) {
        if (note == result.notes.end() || (card != result.changed.end() && card->line < note->line))
            lines.push_back(CardReportText(*card++));
        else
            lines.push_back(FileNoteText(*note++));
    }
    return lines;
}

} // namespace kalepo::vcard
