/*
 * Turns a sync outcome into French report lines and makes every outside text printable on one
 * line. Titles arrive as CP-1252 bytes and are converted to UTF-8 before that filtering.
 */
#include "cli/sync_report.h"

#include "directory/codepage.h"

namespace kalepo::cli {

// Bytes are replaced, never dropped: "a\x1b[2J" becomes "a?[2J", and a newline becomes "?".
std::string OnOneLine(std::string utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 || c == 0x7F) {
            out += '?';
        } else if (c == 0xC2 && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            // A C1 control is encoded in UTF-8 as 0xC2 followed by 0x80 to 0x9F; both bytes become
            // one "?" and the index skips the second.
            out += '?';
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

namespace {

// French plural only above one: Count(0, "fiche", "fiches") gives "0 fiche", and Count(2, …) gives
// "2 fiches".
std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n > 1 ? many : one);
}

std::string SideLine(const char* side, const sync::SideCounts& counts, bool feminine) {
    return std::string(side) + " : " +
           Count(counts.added, feminine ? "ajoutée" : "ajouté", feminine ? "ajoutées" : "ajoutés") +
           ", " +
           Count(counts.changed, feminine ? "modifiée" : "modifié",
                 feminine ? "modifiées" : "modifiés") +
           ", " +
           Count(counts.deleted, feminine ? "supprimée" : "supprimé",
                 feminine ? "supprimées" : "supprimés");
}

} // namespace

std::string TitlePathText(const sync::TitlePathBytes& path) {
    std::string text;
    for (const std::string& title : path) {
        if (!text.empty())
            text += '/';
        // Each title goes from CP-1252 to UTF-8 before being joined with "/"; the filtering then
        // runs once on the whole path.
        text += Cp1252ToUtf8(title);
    }
    return OnOneLine(std::move(text));
}

std::vector<std::string> SyncReportLines(const sync::SyncOutcome& outcome) {
    std::vector<std::string> lines;
    if (outcome.dryRun)
        lines.emplace_back("Essai : rien n'a été changé ; voici ce que la synchronisation ferait.");
    if (outcome.stopped) {
        lines.push_back("Synchronisation arrêtée avant tout changement : elle supprimerait " +
                        Count(outcome.entriesToDelete, "fiche", "fiches") + " et " +
                        Count(outcome.cardsToDelete, "carte", "cartes") +
                        " (--allow-deletions pour le permettre).");
        // A stopped sync reports only the stop, after the dry-run line if there is one: no counts,
        // conflicts or problems.
        return lines;
    }
    // Both "fiche" and "carte" are feminine in French, hence true for both sides.
    lines.push_back(SideLine("Fiches", outcome.entries, true));
    lines.push_back(SideLine("Cartes", outcome.cards, true));
    lines.push_back("Fusionnées : " + std::to_string(outcome.merged));
    for (const sync::Conflict& conflict : outcome.conflicts) {
        std::string fields;
        for (const std::string& field : conflict.fields)
            fields += (fields.empty() ? "" : ", ") + field;
        lines.push_back("Conflit : " + TitlePathText(conflict.entry) + " (" + OnOneLine(fields) +
                        ") : la version du serveur est gardée sous « " +
                        OnOneLine(Cp1252ToUtf8(conflict.serverCopyTitle)) + " »");
    }
    for (const auto& entry : outcome.restored)
        lines.push_back("Rétablie (supprimée d'un côté, modifiée de l'autre) : " +
                        TitlePathText(entry));
    for (const auto& entry : outcome.placeConflicts)
        lines.push_back("Déplacée des deux côtés, gardée à sa place dans Kalepo : " +
                        TitlePathText(entry));
    for (const sync::CardProblem& problem : outcome.unreadable)
        lines.push_back("Carte illisible, laissée telle quelle : " + OnOneLine(problem.href) +
                        " : " + OnOneLine(problem.reason));
    return lines;
}

} // namespace kalepo::cli
