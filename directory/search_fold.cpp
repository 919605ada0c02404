#include "search_fold.h"

namespace kalepo {

namespace {

constexpr std::array<unsigned char, 256> MakeFold() {
    std::array<unsigned char, 256> fold{};
    for (unsigned i = 0; i < 256; ++i)
        fold[i] = static_cast<unsigned char>(i);
    for (unsigned c = 'A'; c <= 'Z'; ++c)
        fold[c] = static_cast<unsigned char>(c - 'A' + 'a');
    auto each = [&fold](std::string_view bytes, unsigned char to) {
        for (const char b : bytes)
            fold[static_cast<unsigned char>(b)] = to;
    };
    // The accented letters of the Windows-1252 code page, capital and small.
    each("\xC0\xC1\xC2\xC3\xC4\xC5\xE0\xE1\xE2\xE3\xE4\xE5", 'a');
    each("\xC7\xE7", 'c');
    each("\xD0\xF0", 'd');
    each("\xC8\xC9\xCA\xCB\xE8\xE9\xEA\xEB", 'e');
    each("\xCC\xCD\xCE\xCF\xEC\xED\xEE\xEF", 'i');
    each("\xD1\xF1", 'n');
    each("\xD2\xD3\xD4\xD5\xD6\xD8\xF2\xF3\xF4\xF5\xF6\xF8", 'o');
    each("\x8A\x9A", 's');
    each("\xD9\xDA\xDB\xDC\xF9\xFA\xFB\xFC", 'u');
    each("\xDD\xFD\xFF\x9F", 'y');
    each("\x8E\x9E", 'z');
    // Letters without a plain one: only their case folds (one byte stays one byte, so the
    // ligatures do not become two letters).
    fold[0x8C] = 0x9C; // OE
    fold[0xC6] = 0xE6; // AE
    fold[0xDE] = 0xFE; // thorn
    // What a word processor puts in for the plain characters a user types.
    fold[0xA0] = ' '; // no-break space
    each("\x91\x92", '\'');
    each("\x93\x94", '"');
    each("\x96\x97", '-');
    return fold;
}

} // namespace

const std::array<unsigned char, 256> kSearchFold = MakeFold();

std::string FoldedForSearch(std::string_view bytes) {
    std::string folded(bytes);
    for (char& c : folded)
        c = FoldForSearch(c);
    return folded;
}

} // namespace kalepo
