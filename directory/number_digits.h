#pragma once
// Telephone numbers compared by their digits alone. A number is written in many ways ("06 12 34
// 56 78", "06.12.34.56.78", "+33 6 12 34 56 78", "0033 (0)6 12 34 56 78"): the spaces, dots,
// dashes and brackets between its digits carry no meaning, and the international form of a
// number of the user's own country stands for its national form (the country code after "+" or
// "00" in place of the trunk prefix).
//
// In a text a number is a run of digits with separators between them, possibly led by "+"; any
// other character ends it, so the numbers of an address ("12 rue ... 75011 Paris") stay apart.
// Work is linear in the text whatever it holds, and no memory is taken per text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalepo {

// The user's country as its numbers are dialled: the country code that follows "+" or "00",
// and the trunk prefix that the national form puts in its place. Digits only; an empty trunk
// prefix is a country that dials its national numbers without one.
struct DiallingPlan {
    std::string countryCode = "33";
    std::string trunkPrefix = "0";
};

// A part of a text, in bytes.
struct MatchSpan {
    std::size_t start = 0;
    std::size_t length = 0;
    bool operator==(const MatchSpan&) const = default;
};

// Whether the byte may stand between the digits of a number: space, no-break space, TAB, dot,
// dash, brackets.
bool IsNumberSeparator(char byte);

// The digits that a search text stands for when it is a number (digits and separators, perhaps
// led by "+"), in the national form when it is a number of the plan's country; nothing when
// the text is not a number.
std::optional<std::string> NumberToFind(std::string_view text, const DiallingPlan& plan);

// Finds one number's digits in texts.
class DigitMatcher {
public:
    // `digits`: NumberToFind's answer, at least one digit.
    DigitMatcher(std::string_view digits, const DiallingPlan& plan);

    // Whether a number of `text` holds the digits, in the form written or, when it is written in
    // the international form of the plan's country, in its national form.
    bool matches(std::string_view text) const;
    // Where the first such number's matching digits lie: from the first matching digit to the
    // last, or from the "+" or "00" when the match takes in the national form's trunk prefix.
    std::optional<MatchSpan> find(std::string_view text) const;

private:
    struct Hit;
    std::optional<Hit> scan(std::string_view text) const;

    std::string digits_;
    // The automaton that follows the digits of a number: the state is how many of the digits
    // looked for end there, and next_[state * 10 + digit] the state after one more digit, so that
    // each digit of the text costs one step whatever came before.
    std::vector<std::uint32_t> next_;
    // What a number in the international form of the plan's country must start with for its
    // national form to hold the digits at its start (where the trunk prefix stands); with
    // `afterPlus` it must be written with "+" rather than "00".
    struct InternationalStart {
        std::string digits;
        bool afterPlus;
    };
    std::vector<InternationalStart> starts_;
    // The starts (one bit each) open to a number written with "00", and to one with "+".
    std::uint32_t startsAfterZeros_ = 0;
    std::uint32_t startsAfterPlus_ = 0;
};

} // namespace kalepo
