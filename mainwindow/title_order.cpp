#include "mainwindow/title_order.h"

#include "directory/codepage.h"
#include "platform/code_page_text.h"

#include <algorithm>
#include <numeric>

namespace kalepo {

namespace {

// The signs a word sort passes over at first: the hyphen, the soft hyphen and the apostrophes.
bool PassedOverAtFirst(char16_t c) {
    return c == u'-' || c == u'\'' || c == 0x00AD || c == 0x2019;
}

// A title's text whole, and its words: the text without the signs passed over at first. Both
// are written straight into room made beforehand (a character at a time through QString::append
// cost more than the sort's comparisons).
void AppendFromCodePage(char16_t*& whole, char16_t*& words, std::string_view bytes) {
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        const char16_t c = value < 0x80 ? char16_t(value) : Cp1252ToUnicode(value);
        *whole++ = c;
        if (!PassedOverAtFirst(c))
            *words++ = c;
    }
}

QLocale WordOrderLocale(const QLocale& locale) {
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

TitleOrder::TitleOrder(const QLocale& locale) : collator_(WordOrderLocale(locale)) {
    collator_.setCaseSensitivity(Qt::CaseSensitive);
    // Spaces and signs count (the hyphens and apostrophes are taken out of the texts instead).
    collator_.setIgnorePunctuation(false);
    collator_.setNumericMode(false);
}

int TitleOrder::compare(QStringView wordsA, QStringView wholeA, QStringView wordsB,
                        QStringView wholeB) const {
    const int byWords = collator_.compare(wordsA, wordsB);
    if (byWords != 0)
        return byWords;
    // Titles without hyphens or apostrophes are their words: nothing more to compare.
    if (wholeA.size() == wordsA.size() && wholeB.size() == wordsB.size())
        return 0;
    return collator_.compare(wholeA, wholeB);
}

std::vector<std::size_t> TitleOrder::sortOrder(const std::vector<std::string_view>& titles) const {
    // Every text converted once, into two buffers. Comparing texts beats building collation
    // keys here: titles mostly differ in their first letters, where the collator's comparison
    // stops.
    std::size_t length = 0;
    for (const std::string_view title : titles)
        length += title.size();
    // One code-page byte is one UTF-16 unit: each text takes at most its titles' length.
    QString whole(static_cast<qsizetype>(length), Qt::Uninitialized);
    QString words(static_cast<qsizetype>(length), Qt::Uninitialized);
    char16_t* const wholeStart = reinterpret_cast<char16_t*>(whole.data());
    char16_t* const wordsStart = reinterpret_cast<char16_t*>(words.data());
    char16_t* wholeEnd = wholeStart;
    char16_t* wordsEnd = wordsStart;
    struct Spans {
        qsizetype whole, wholeSize, words, wordsSize;
    };
    std::vector<Spans> spans;
    spans.reserve(titles.size());
    for (const std::string_view title : titles) {
        const qsizetype wholeAt = wholeEnd - wholeStart;
        const qsizetype wordsAt = wordsEnd - wordsStart;
        AppendFromCodePage(wholeEnd, wordsEnd, title);
        spans.push_back({wholeAt, (wholeEnd - wholeStart) - wholeAt, wordsAt,
                         (wordsEnd - wordsStart) - wordsAt});
    }
    words.truncate(wordsEnd - wordsStart);
    std::vector<std::size_t> order(titles.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Spans& x = spans[a];
        const Spans& y = spans[b];
        return compare(QStringView(words).sliced(x.words, x.wordsSize),
                       QStringView(whole).sliced(x.whole, x.wholeSize),
                       QStringView(words).sliced(y.words, y.wordsSize),
                       QStringView(whole).sliced(y.whole, y.wholeSize)) < 0;
    });
    return order;
}

} // namespace kalepo
