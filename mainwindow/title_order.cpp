#include "mainwindow/title_order.h"

#include "platform/code_page_text.h"

#include <algorithm>
#include <numeric>

namespace kalepo {

namespace {

QLocale WordOrderLocale(const QLocale& locale) {
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

TitleOrder::TitleOrder(const QLocale& locale) : collator_(WordOrderLocale(locale)) {
    collator_.setCaseSensitivity(Qt::CaseSensitive);
    collator_.setIgnorePunctuation(true);
    collator_.setNumericMode(false);
}

std::vector<std::size_t> TitleOrder::sortOrder(const std::vector<std::string_view>& titles) const {
    // One key per title, compared many times: far cheaper than collating the texts each time.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(titles.size());
    for (const std::string_view title : titles)
        keys.push_back(collator_.sortKey(FromCodePage(title)));
    std::vector<std::size_t> order(titles.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) {
        return keys[a].compare(keys[b]) < 0;
    });
    return order;
}

bool TitleOrder::less(std::string_view a, std::string_view b) const {
    return collator_.compare(FromCodePage(a), FromCodePage(b)) < 0;
}

} // namespace kalepo
