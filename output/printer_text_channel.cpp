#include "output/printer_text_channel.h"

#include <QGuiApplication>
#include <QPagedPaintDevice>

#include <algorithm>
#include <cmath>

namespace kalepo {

namespace {

constexpr QChar kTab = u'\t';
constexpr QChar kFormFeed = u'\f';
constexpr QChar kCarriageReturn = u'\r';
constexpr QChar kLineFeed = u'\n';
constexpr int kCharactersPerTab = 8;

bool IsControl(QChar c) {
    return c == kTab || c == kFormFeed || c == kCarriageReturn || c == kLineFeed;
}

} // namespace

PrinterTextChannel::PrinterTextChannel(QPagedPaintDevice& printer) : printer_(printer) {}

PrinterTextChannel::~PrinterTextChannel() {
    close();
}

QFont PrinterTextChannel::DefaultFont() {
    QFont font = QGuiApplication::font();
    font.setPointSizeF(8);
    // Plain characters one after the other, as a line printer puts them: no ligatures, so that
    // a line breaks between any two characters and reads back as the characters it holds.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

bool PrinterTextChannel::open() {
    if (isOpen())
        return true;
    if (!painter_.begin(&printer_))
        return false;
    font_ = DefaultFont();
    painter_.setFont(font_);
    painter_.setPen(Qt::black);
    metrics_.emplace(font_, &printer_);
    lineHeight_ = metrics_->lineSpacing();
    ascent_ = metrics_->ascent();
    tabWidth_ = kCharactersPerTab * metrics_->averageCharWidth();
    widestCharacter_ = metrics_->maxWidth();
    const QRectF printable = printer_.pageLayout().paintRectPixels(printer_.logicalDpiX());
    pageWidth_ = printable.width();
    linesPerPage_ = std::max(1, static_cast<int>(std::floor(printable.height() / lineHeight_)));
    line_ = 0;
    x_ = 0;
    page_ = 0;
    targetPage_ = 0;
    return true;
}

void PrinterTextChannel::close() {
    if (isOpen())
        painter_.end();
}

bool PrinterTextChannel::writeLine(const QString& line) {
    if (!isOpen())
        return true;
    QStringView rest(line);
    while (!rest.isEmpty()) {
        const auto control = std::find_if(rest.begin(), rest.end(), IsControl);
        const qsizetype plain = control - rest.begin();
        const bool tabFollows = plain < rest.size() && rest[plain] == kTab;
        if (!writeText(rest.left(plain), tabFollows))
            return false;
        if (plain == rest.size())
            break;
        const QChar c = rest[plain];
        rest = rest.mid(plain + 1);
        if (c == kTab) {
            const qreal next = (std::floor(x_ / tabWidth_ + 1e-9) + 1) * tabWidth_;
            if (next >= pageWidth_)
                newLine();
            else
                x_ = next;
        } else if (c == kFormFeed) {
            newPage();
        } else {
            if (c == kCarriageReturn && rest.startsWith(kLineFeed))
                rest = rest.mid(1);
            newLine();
        }
    }
    newLine();
    return true;
}

bool PrinterTextChannel::writeText(QStringView text, bool positionNeeded) {
    while (!text.isEmpty()) {
        if (carryOn_ && !carryOn_())
            return false;
        qsizetype fits = fittingLength(text, pageWidth_ - x_);
        if (fits == 0) {
            newLine();
            fits = fittingLength(text, pageWidth_);
        }
        turnToTargetPage();
        const QString piece = text.left(fits).toString();
        painter_.drawText(QPointF(x_, line_ * lineHeight_ + ascent_), piece);
        text = text.mid(fits);
        if (!text.isEmpty())
            newLine();
        else if (positionNeeded)
            x_ += metrics_->horizontalAdvance(piece);
    }
    return true;
}

qsizetype PrinterTextChannel::fittingLength(QStringView text, qreal room) const {
    // Most lines are short enough to fit even in the font's widest characters; they are not
    // measured at all. Only Latin-1 characters count on that: any others may be drawn from a
    // fallback font with wider characters.
    if (widestCharacter_ > 0 && static_cast<qreal>(text.size()) * widestCharacter_ <= room &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; }))
        return text.size();
    const auto width = [&](qsizetype n) {
        return metrics_->horizontalAdvance(text.left(n).toString());
    };
    // Only a start about one printed line long is measured, so that a text of any length costs
    // time in proportion to the line, not to the text: a start twice as long as the room holds
    // in average characters, doubled until it no longer fits.
    const qreal average = std::max<qreal>(metrics_->averageCharWidth(), 1);
    qsizetype measured = std::min<qsizetype>(
        text.size(), static_cast<qsizetype>(std::ceil(2 * std::max<qreal>(room, 0) / average)) + 8);
    while (width(measured) <= room) {
        if (measured == text.size())
            return text.size();
        measured = std::min(text.size(), 2 * measured);
    }
    // The widest start that fits: widths grow with the number of characters.
    qsizetype low = 0, high = measured - 1;
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (width(middle) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    if (low == 0 && x_ == 0)
        return 1; // a character wider than the page still has to go somewhere
    return low;
}

void PrinterTextChannel::newLine() {
    x_ = 0;
    if (++line_ >= linesPerPage_) {
        line_ = 0;
        ++targetPage_;
    }
}

void PrinterTextChannel::newPage() {
    x_ = 0;
    line_ = 0;
    ++targetPage_;
}

void PrinterTextChannel::turnToTargetPage() {
    while (page_ < targetPage_) {
        printer_.newPage();
        ++page_;
    }
}

} // namespace kalepo
