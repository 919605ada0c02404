#include "mainwindow/title_order.h"

#include "directory/codepage.h"
#include "platform/code_page_text.h"

#include <algorithm>
#include <numeric>

namespace kalepo {

namespace {

// FromCodePage without a string of its own for each title.
void AppendFromCodePage(QString& text, std::string_view bytes) {
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text.append(value < 0x80 ? QChar(value) : QChar(Cp1252ToUnicode(value)));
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
    collator_.setIgnorePunctuation(true);
    collator_.setNumericMode(false);
}

std::vector<std::size_t> TitleOrder::sortOrder(const std::vector<std::string_view>& titles) const {
    // Every text converted once, into one buffer. Comparing texts beats building collation keys
    // here: titles mostly differ in their first letters, where the collator's comparison stops.
    std::size_t length = 0;
    for (const std::string_view title : titles)
        length += title.size();
    QString buffer;
    buffer.reserve(static_cast<qsizetype>(length));
    std::vector<std::pair<qsizetype, qsizetype>> spans; // start, size
    spans.reserve(titles.size());
    for (const std::string_view title : titles) {
        spans.emplace_back(buffer.size(), static_cast<qsizetype>(title.size()));
        AppendFromCodePage(buffer, title);
    }
    auto text = [&](std::size_t i) {
        return QStringView(buffer).sliced(spans[i].first, spans[i].second);
    };
    std::vector<std::size_t> order(titles.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [this, &text](std::size_t a, std::size_t b) {
        return collator_.compare(text(a), text(b)) < 0;
    });
    return order;
}

bool TitleOrder::less(std::string_view a, std::string_view b) const {
    return collator_.compare(FromCodePage(a), FromCodePage(b)) < 0;
}

} // namespace kalepo
