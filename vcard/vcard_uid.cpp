#include "vcard_uid.h"

namespace kalepo::vcard {

namespace {

// FNV-1a over the bytes, then a finaliser that spreads every input bit over the whole word (the
// one of splitmix64), so that titles differing by one character give unrelated words.
std::uint64_t Mixed(std::uint64_t hash) {
    hash ^= hash >> 30;
    hash *= 0xBF58476D1CE4E5B9ull;
    hash ^= hash >> 27;
    hash *= 0x94D049BB133111EBull;
    hash ^= hash >> 31;
    return hash;
}

std::uint64_t Hash(std::uint64_t seed, std::string_view bytes, std::uint64_t number) {
    constexpr std::uint64_t kPrime = 0x100000001B3ull;
    std::uint64_t hash = 0xCBF29CE484222325ull ^ Mixed(seed);
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= kPrime;
    }
    // The length and the number close the input, so that no title runs into the next field.
    for (const std::uint64_t word : {static_cast<std::uint64_t>(bytes.size()), number}) {
        for (int shift = 0; shift < 64; shift += 8) {
            hash ^= (word >> shift) & 0xFF;
            hash *= kPrime;
        }
    }
    return Mixed(hash);
}

} // namespace

EntryUid EntryUid::Child(std::string_view title, std::size_t sameTitleBefore) const {
    return {Hash(high ^ 0x6B616C65706F2D31ull, title, sameTitleBefore ^ low),
            Hash(low ^ 0x6B616C65706F2D32ull, title, sameTitleBefore ^ high)};
}

std::string EntryUid::Text() const {
    static constexpr char kHex[] = "0123456789abcdef";
    // Version 8 in the top four bits of the seventh byte, the variant 10 in the ninth's top two.
    const std::uint64_t words[2] = {(high & ~0xF000ull) | 0x8000ull,
                                    (low & ~(0x3ull << 62)) | (0x2ull << 62)};
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20)
            text += '-';
        const std::uint64_t word = words[i / 16];
        text += kHex[(word >> (60 - 4 * (i % 16))) & 0xF];
    }
    return text;
}

} // namespace kalepo::vcard
