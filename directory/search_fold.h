#pragma once
// Texts compared without regard to case or accents, for the search in the entries. Each
// code-page byte folds to exactly one byte (its small letter without accent: "É", "é" and "E"
// all give "e"), so a folded text keeps its length and a match found in it lies at the same
// place in the stored text, which is what the window marks.

#include <array>
#include <string>
#include <string_view>

namespace kalepo {

// The fold of every byte value.
extern const std::array<unsigned char, 256> kSearchFold;

inline char FoldForSearch(char byte) {
    return static_cast<char>(kSearchFold[static_cast<unsigned char>(byte)]);
}

// The whole text folded.
std::string FoldedForSearch(std::string_view bytes);

} // namespace kalepo
