#include "number_digits.h"

#include <array>
#include <bit>
#include <cstdint>

namespace kalepo {

namespace {

bool IsDigit(char byte) {
    return byte >= '0' && byte <= '9';
}

// The starts of the trunk prefix at which a match may begin, at most: prefixes are one or two
// digits in every plan there is, and each start is a bit of the scan's mask.
constexpr std::size_t kMaxTrunkStarts = 16;

enum class ByteKind : unsigned char { Other, Digit, Separator, Plus };

constexpr std::array<ByteKind, 256> MakeByteKinds() {
    std::array<ByteKind, 256> kinds{};
    for (unsigned c = '0'; c <= '9'; ++c)
        kinds[c] = ByteKind::Digit;
    // Spaces (TAB and the no-break space too), dots, dashes (the en dash too) and brackets.
    for (const unsigned char c : {' ', '\t', '.', '-', '(', ')', '[', ']'})
        kinds[c] = ByteKind::Separator;
    kinds[0xA0] = ByteKind::Separator;
    kinds[0x96] = ByteKind::Separator;
    kinds['+'] = ByteKind::Plus;
    return kinds;
}

// One look-up per byte of the text.
constexpr std::array<ByteKind, 256> kByteKinds = MakeByteKinds();

} // namespace

bool IsNumberSeparator(char byte) {
    return kByteKinds[static_cast<unsigned char>(byte)] == ByteKind::Separator;
}

std::optional<std::string> NumberToFind(std::string_view text, const DiallingPlan& plan) {
    std::string digits;
    bool plus = false;
    for (const char c : text) {
        if (IsDigit(c))
            digits += c;
        else if (c == '+' && digits.empty() && !plus)
            plus = true;
        else if (!IsNumberSeparator(c))
            return std::nullopt;
    }
    if (digits.empty())
        return std::nullopt;
    std::string_view international;
    if (plus)
        international = digits;
    else if (digits.starts_with("00"))
        international = std::string_view(digits).substr(2);
    else
        return digits;
    const std::string_view country = plan.countryCode;
    if (country.empty() || !international.starts_with(country))
        return international.empty() ? digits : std::string(international);
    // A number of the user's own country: its national form. "+33 (0)6..." already holds the
    // trunk prefix after the country code.
    const std::string_view rest = international.substr(country.size());
    std::string national = rest.starts_with(plan.trunkPrefix)
                               ? std::string(rest)
                               : plan.trunkPrefix + std::string(rest);
    return national.empty() ? digits : national;
}

DigitMatcher::DigitMatcher(std::string_view digits, const DiallingPlan& plan) : digits_(digits) {
    // Knuth-Morris-Pratt's automaton over the ten digits: after a mismatch the state falls back
    // to the longest start of the digits that the text's last digits still hold.
    const std::size_t size = digits_.size();
    std::vector<std::uint32_t> border(size, 0);
    for (std::size_t i = 1, k = 0; i < size; ++i) {
        while (k > 0 && digits_[i] != digits_[k])
            k = border[k - 1];
        if (digits_[i] == digits_[k])
            ++k;
        border[i] = static_cast<std::uint32_t>(k);
    }
    next_.assign(size * 10, 0);
    for (std::size_t state = 0; state < size; ++state) {
        for (unsigned digit = 0; digit < 10; ++digit) {
            if (static_cast<unsigned>(digits_[state] - '0') == digit)
                next_[state * 10 + digit] = static_cast<std::uint32_t>(state + 1);
            else if (state > 0)
                next_[state * 10 + digit] = next_[border[state - 1] * 10 + digit];
        }
    }
    // A text writes "+33 6 12..." where the digits say "06 12...": the national form is the
    // trunk prefix followed by what comes after the country code. A match that lies wholly
    // after the trunk prefix is a match in the digits as written; one that takes in the trunk
    // prefix, or part of it, is a number that starts with the country code and then the rest of
    // the digits.
    const std::string_view country = plan.countryCode;
    const std::string_view trunk = plan.trunkPrefix;
    if (country.empty())
        return;
    for (std::size_t s = 0; s < trunk.size() && starts_.size() + 2 <= kMaxTrunkStarts; ++s) {
        const std::string_view inTrunk = trunk.substr(s);
        std::string_view after;
        if (digits_.size() >= inTrunk.size()) {
            if (!std::string_view(digits_).starts_with(inTrunk))
                continue;
            after = std::string_view(digits_).substr(inTrunk.size());
        } else if (!inTrunk.starts_with(digits_)) {
            continue;
        }
        starts_.push_back({"00" + std::string(country) + std::string(after), false});
        starts_.push_back({std::string(country) + std::string(after), true});
    }
    for (std::size_t j = 0; j < starts_.size(); ++j) {
        startsAfterPlus_ |= 1u << j;
        if (!starts_[j].afterPlus)
            startsAfterZeros_ |= 1u << j;
    }
}

struct DigitMatcher::Hit {
    std::size_t end;         // the byte of the last matching digit
    std::size_t numberStart; // the "+" or the first digit of that number
    bool internationalStart; // found through the national form's trunk prefix
};

std::optional<DigitMatcher::Hit> DigitMatcher::scan(std::string_view text) const {
    const auto size = static_cast<std::uint32_t>(digits_.size());
    std::uint32_t state = 0;      // digits matched so far
    std::size_t numberDigits = 0; // digits of the current number so far
    std::size_t numberStart = 0;
    bool plus = false;
    std::uint32_t alive = 0; // the international starts still possible for this number
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (kByteKinds[static_cast<unsigned char>(c)]) {
        case ByteKind::Digit: {
            const auto digit = static_cast<unsigned>(c - '0');
            state = next_[state * 10 + digit];
            if (state == size)
                return Hit{i, numberStart, false};
            if (numberDigits == 0) {
                if (!plus)
                    numberStart = i;
                alive = plus ? startsAfterPlus_ : startsAfterZeros_;
            }
            for (std::uint32_t left = alive; left != 0; left &= left - 1) {
                const auto j = static_cast<unsigned>(std::countr_zero(left));
                const std::string& start = starts_[j].digits;
                if (start[numberDigits] != c)
                    alive &= ~(1u << j);
                else if (numberDigits + 1 == start.size())
                    return Hit{i, numberStart, true};
            }
            ++numberDigits;
            break;
        }
        case ByteKind::Separator:
            // Goes on with the number, or, before its first digit, keeps its "+".
            break;
        case ByteKind::Plus:
            // A new number, in the international form.
            state = 0;
            numberDigits = 0;
            numberStart = i;
            plus = true;
            alive = 0;
            break;
        case ByteKind::Other:
            state = 0;
            numberDigits = 0;
            plus = false;
            alive = 0;
            break;
        }
    }
    return std::nullopt;
}

bool DigitMatcher::matches(std::string_view text) const {
    return scan(text).has_value();
}

std::optional<MatchSpan> DigitMatcher::find(std::string_view text) const {
    const std::optional<Hit> hit = scan(text);
    if (!hit)
        return std::nullopt;
    std::size_t start = hit->numberStart;
    if (!hit->internationalStart) {
        // Back from the last matching digit over as many digits as were looked for.
        std::size_t left = digits_.size();
        for (start = hit->end;; --start) {
            if (IsDigit(text[start]) && --left == 0)
                break;
        }
    }
    return MatchSpan{start, hit->end - start + 1};
}

} // namespace kalepo
