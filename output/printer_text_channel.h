#pragma once
// Plain lines of text on a printer, as a line printer would put them: the printer's default
// font at 8 points, single-spaced from the top left corner of the printable area, no margins,
// headers or page numbers of our own. A line wider than the printable width is broken after
// the last character that fits and goes on at the left edge of the next line; a full page goes
// on at the top of the next one. A TAB moves on to the next multiple of eight average
// character widths, a form feed starts a new page, and a line break inside a line (CR, LF or
// CR LF) starts a new line.
//
// One channel is one print job: it starts when the channel opens and ends when it closes, at
// the latest when the channel is destroyed, so a job is closed whatever stops the writing.
//
// A line of any length costs time in proportion to its length: only a piece about as long as
// one printed line is measured at a time, and a job can be stopped between any two printed
// lines, also inside one long line of text.

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>

#include <functional>
#include <optional>

class QPagedPaintDevice;

namespace kalepo {

class PrinterTextChannel {
public:
    // Prints on a printer or a PDF writer, which must outlive the channel.
    explicit PrinterTextChannel(QPagedPaintDevice& printer);
    ~PrinterTextChannel();
    PrinterTextChannel(const PrinterTextChannel&) = delete;
    PrinterTextChannel& operator=(const PrinterTextChannel&) = delete;

    // The font lines are printed in: the desktop's sans-serif font at 8 points.
    static QFont DefaultFont();

    // Starts the job. False when the printer refuses it (a PDF file that cannot be created, a
    // printer that is gone); nothing has been printed then.
    bool open();
    bool isOpen() const { return painter_.isActive(); }
    // Asked before each printed line, a piece of a long line included; false stops the
    // printing there.
    void setCarryOn(std::function<bool()> carryOn) { carryOn_ = std::move(carryOn); }
    // Prints one line; the next line starts below it. False when the carry-on said stop before
    // the whole line was printed (nothing more is printed then).
    bool writeLine(const QString& line);
    // Ends the job and hands it to the printer. Does nothing when the job is not open.
    void close();

    // Pages started so far in this job (at least one once opened).
    int pageCount() const { return page_ + 1; }

private:
    // Prints text without control characters from the present position, breaking it where the
    // line is full. The position after it is worked out only when something follows on the
    // same line (a TAB); any other end of the text starts a new line anyway.
    // False when stopped before the end of the text.
    bool writeText(QStringView text, bool positionNeeded);
    void newLine();
    void newPage();
    // Starts the pages the printing has moved on to. Pages are started only when something is
    // printed on them, so empty lines at the end of a job never add a blank page.
    void turnToTargetPage();
    // How much of `text` fits in the width left on the present line: at least one character,
    // so that even a character wider than the page moves the printing on.
    qsizetype fittingLength(QStringView text, qreal room) const;

    QPagedPaintDevice& printer_;
    std::function<bool()> carryOn_;
    QPainter painter_;
    QFont font_;
    std::optional<QFontMetricsF> metrics_;
    qreal lineHeight_ = 0;
    qreal ascent_ = 0;
    qreal tabWidth_ = 0;
    qreal widestCharacter_ = 0;
    qreal pageWidth_ = 0;
    int linesPerPage_ = 1;
    // Where the next character goes: the line on the page, the distance from the left edge.
    int line_ = 0;
    qreal x_ = 0;
    // The page being printed on, and the page the next character goes to (ahead of it after
    // a page filled up or a form feed, until something is printed there).
    int page_ = 0;
    int targetPage_ = 0;
};

} // namespace kalepo
