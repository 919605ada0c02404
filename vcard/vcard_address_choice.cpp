#include "vcard_address_choice.h"

#include "vcard_text.h"

#include <array>
#include <unordered_set>

namespace kalepo::vcard {

AddressKind KindOfAddress(std::span<const std::string> types) {
    unsigned kind = 0;
    for (const std::string& type : types) {
        if (type == "home")
            kind |= static_cast<unsigned>(AddressKind::Home);
        else if (type == "work")
            kind |= static_cast<unsigned>(AddressKind::Work);
    }
    return static_cast<AddressKind>(kind);
}

void PairLabels(std::span<const AddressKind> adrs, std::span<const AddressKind> labels,
                std::vector<std::size_t>& labelOf) {
    labelOf.assign(adrs.size(), kNoLabel);
    // Most cards give one address, once or twice.
    if (labels.empty() || adrs.empty())
        return;
    if (adrs.size() == 1 && labels.size() == 1) {
        if (adrs[0] == labels[0] || adrs[0] == AddressKind::Unsaid ||
            labels[0] == AddressKind::Unsaid)
            labelOf[0] = 0;
        return;
    }
    constexpr std::size_t kKinds = 4;
    // For each kind, the ADRs of that kind in order, and how far the pairing has taken them:
    // each ADR is looked at once by each cursor, whatever the number of LABELs.
    std::array<std::vector<std::size_t>, kKinds> ofKind;
    for (std::size_t i = 0; i < adrs.size(); ++i)
        ofKind[static_cast<std::size_t>(adrs[i])].push_back(i);
    std::array<std::size_t, kKinds> next{};
    std::vector<bool> paired(labels.size(), false);
    for (std::size_t j = 0; j < labels.size(); ++j) {
        const auto kind = static_cast<std::size_t>(labels[j]);
        if (next[kind] < ofKind[kind].size()) {
            labelOf[ofKind[kind][next[kind]++]] = j;
            paired[j] = true;
        }
    }
    // A kind not said matches any: a LABEL without one takes the next ADR left, an ADR without
    // one the next LABEL left.
    const auto unsaid = static_cast<std::size_t>(AddressKind::Unsaid);
    std::size_t anyAdr = 0;
    for (std::size_t j = 0; j < labels.size(); ++j) {
        if (paired[j])
            continue;
        if (labels[j] == AddressKind::Unsaid) {
            while (anyAdr < adrs.size() && labelOf[anyAdr] != kNoLabel)
                ++anyAdr;
            if (anyAdr < adrs.size())
                labelOf[anyAdr++] = j;
        } else {
            auto& at = next[unsaid];
            while (at < ofKind[unsaid].size() && labelOf[ofKind[unsaid][at]] != kNoLabel)
                ++at;
            if (at < ofKind[unsaid].size())
                labelOf[ofKind[unsaid][at++]] = j;
        }
    }
}

namespace {

bool IsWordByte(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           static_cast<unsigned char>(c) >= 0x80; // a character beyond ASCII, in UTF-8
}

// The words of a text in lower case.
std::vector<std::string_view> WordsOf(std::string_view lower) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= lower.size(); ++i) {
        if (i < lower.size() && IsWordByte(lower[i]))
            continue;
        if (i > start)
            words.push_back(lower.substr(start, i - start));
        start = i + 1;
    }
    return words;
}

bool AllWithin(const std::vector<std::string_view>& words,
               const std::unordered_set<std::string_view>& within) {
    for (const std::string_view word : words) {
        if (!within.contains(word))
            return false;
    }
    return true;
}

} // namespace

AddressChoice ChooseAddress(std::string_view fromParts, std::string_view asTyped) {
    // Our own export, and most programs', write the same text both ways.
    if (fromParts == asTyped)
        return {true, false};
    const std::string partsLower = Lower(fromParts);
    const std::string typedLower = Lower(asTyped);
    const std::vector<std::string_view> partsWords = WordsOf(partsLower);
    const std::vector<std::string_view> typedWords = WordsOf(typedLower);
    const std::unordered_set<std::string_view> inParts(partsWords.begin(), partsWords.end());
    const std::unordered_set<std::string_view> inTyped(typedWords.begin(), typedWords.end());
    if (AllWithin(partsWords, inTyped))
        return {true, false};
    if (AllWithin(typedWords, inParts))
        return {false, false};
    return {typedWords.size() >= partsWords.size(), true};
}

} // namespace kalepo::vcard
