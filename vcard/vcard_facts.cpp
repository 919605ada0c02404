#include "vcard_facts.h"

namespace kalepo::vcard {

const std::array<FactMapping, kFactCount> kFactMappings = {{
    {"ORG", "Société", FactMapping::Parts},
    {"TITLE", "Fonction", FactMapping::Text},
    {"ROLE", "Rôle", FactMapping::Text},
    {"NICKNAME", "Surnom", FactMapping::List},
    {"BDAY", "Anniversaire", FactMapping::Date},
    // 4.0's date of marriage "or equivalent".
    {"ANNIVERSARY", "Mariage", FactMapping::Date},
    {"IMPP", "Messagerie", FactMapping::Text},
}};

namespace {

// The parts between unescaped `separator`s as plain text, blanks around them dropped, the
// parts that say nothing left out, joined by ", ".
std::string JoinedParts(std::string_view value, char separator, Escapes escapes) {
    std::string out;
    std::string part;
    ForEachUnescapedPart(value, separator, [&](std::string_view escaped) {
        Unescape(escaped, escapes, part);
        const std::string_view text = TrimBlanks(part);
        if (text.empty())
            return;
        if (!out.empty())
            out += ", ";
        out += text;
    });
    return out;
}

bool AllDigits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// A date of ISO 8601 as vCards write it: "1996-04-15" and "19960415", or without the year
// "--04-15" and "--0415" (4.0), as "15/04/1996" and "15/04". Anything else (a time with it, a
// text such as "vers 1800") is kept as written: it still says what it says.
std::string FrenchDate(std::string_view text) {
    std::string_view year, month, day;
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        year = text.substr(0, 4), month = text.substr(5, 2), day = text.substr(8, 2);
    } else if (text.size() == 8 && text.substr(0, 2) != "--") {
        year = text.substr(0, 4), month = text.substr(4, 2), day = text.substr(6, 2);
    } else if (text.size() == 7 && text.substr(0, 2) == "--" && text[4] == '-') {
        month = text.substr(2, 2), day = text.substr(5, 2);
    } else if (text.size() == 6 && text.substr(0, 2) == "--") {
        month = text.substr(2, 2), day = text.substr(4, 2);
    } else {
        return std::string(text);
    }
    if (!AllDigits(year) || !AllDigits(month) || !AllDigits(day))
        return std::string(text);
    const int m = (month[0] - '0') * 10 + (month[1] - '0');
    const int d = (day[0] - '0') * 10 + (day[1] - '0');
    if (m < 1 || m > 12 || d < 1 || d > 31)
        return std::string(text);
    std::string out = std::string(day) + "/" + std::string(month);
    if (!year.empty())
        out += "/" + std::string(year);
    return out;
}

} // namespace

const FactMapping* FactForProperty(std::string_view property) {
    for (const FactMapping& fact : kFactMappings) {
        if (SameBytes(fact.property, property))
            return &fact;
    }
    return nullptr;
}

std::string FactText(const FactMapping& fact, std::string_view value, Escapes escapes) {
    switch (fact.shape) {
    case FactMapping::List:
        return JoinedParts(value, ',', escapes);
    case FactMapping::Parts:
        return JoinedParts(value, ';', escapes);
    case FactMapping::Date:
        return FrenchDate(TrimBlanks(Unescape(value, escapes)));
    case FactMapping::Text:
        break;
    }
    return std::string(TrimBlanks(Unescape(value, escapes)));
}

bool HasNoField(std::string_view property) {
    return property == "PHOTO" || property == "LOGO" || property == "SOUND" || property == "KEY";
}

} // namespace kalepo::vcard
