/*
 * Checks three text and path helpers against tables of inputs and expected outputs: how an error
 * message gets its closing full stop, how system error numbers map to French message texts, and
 * how an outline path turns into its record file path.
 */
#include "directory/directory_error.h"
#include "directory/directory_file.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace kalepo {
namespace {

// A closing '"' (34) sorts below '.' (46), so that message is left as it is; the empty string is
// also returned unchanged.
TEST(ErrorDisplayText, AddsAFullStopUnlessTheLastCodeIsAtMostTheFullStop) {
    const std::pair<const char*, const char*> cases[] = {
        {"Fichier introuvable", "Fichier introuvable."},
        {"Disque plein.", "Disque plein."},
        {"Niveau incorrect (2) pour l'élément \"B\"", "Niveau incorrect (2) pour l'élément \"B\""},
        {"Erreur E/S 5", "Erreur E/S 5."}, // '5' is above '.'
        {"ouvert -", "ouvert -"},          // '-' (45) is below
        {"fin ?", "fin ?."},               // '?' (63) is above
        {"Accès refusé", "Accès refusé."}, // a non-ASCII last character is above
        {"", ""},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(ErrorDisplayText(text), shown) << text;
}

// Three different errors, EACCES, EISDIR and EROFS, are expected to give one and the same refusal
// text.
TEST(RecordFileErrorText, MapsTheSystemsErrors) {
    const std::pair<int, const char*> cases[] = {
        {ENOENT, "Fichier introuvable"},
        {ENOTDIR, "Nom de fichier incorrect"},
        {EMFILE, "Trop de fichiers ouverts"},
        {EACCES, "Accès au fichier refusé"},
        {EISDIR, "Accès au fichier refusé"},
        {EROFS, "Accès au fichier refusé"},
        {ENOSPC, "Disque plein"},
        {EIO, "Erreur E/S 5"},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(RecordFileErrorText(error), text) << error;
}

// Only the extension of the last path component counts: the dot in a folder such as /annu.old or
// .cache is not taken as one, and in amis.old.kxt only the final .kxt is replaced.
TEST(RecordFilePath, ReplacesOrAddsTheExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/annu/amis.kxt", "/annu/amis.kxd"},
        {"/annu/amis", "/annu/amis.kxd"},
        {"/annu.old/amis", "/annu.old/amis.kxd"},
        {"/annu/amis.old.kxt", "/annu/amis.old.kxd"},
        {"amis.kxt", "amis.kxd"},
        {".cache/x", ".cache/x.kxd"},
    };
    for (const auto& [outline, record] : cases)
        EXPECT_EQ(RecordFilePath(outline), record) << outline;
}

} // namespace
} // namespace kalepo
