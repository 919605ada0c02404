#pragma once
// The order of titles in a sorted tree: a word sort in the user's language. Letters order
// alphabetically; accents, then case, decide only between titles that are otherwise equal, lower
// case first. Hyphens and apostrophes are passed over at first ("Saint-Martin" files as
// "SaintMartin") and decide only between titles otherwise equal; spaces and other signs count,
// before digits and letters ("Le Goff" before "Leblanc"). Titles that compare equal keep their
// order.

#include <QCollator>
#include <QLocale>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kalepo {

class TitleOrder {
public:
    // The C locale orders by code point only, which is no word order: the common order of the
    // Unicode collation (that of English) stands in for it.
    explicit TitleOrder(const QLocale& locale = QLocale());

    // Titles are code-page bytes, as the tree holds them. The positions of `titles` in sorted
    // order; equal titles keep their relative order.
    std::vector<std::size_t> sortOrder(const std::vector<std::string_view>& titles) const;

private:
    // Compares two titles: first without their hyphens and apostrophes, then whole.
    int compare(QStringView wordsA, QStringView wholeA, QStringView wordsB,
                QStringView wholeB) const;

    QCollator collator_;
};

} // namespace kalepo
