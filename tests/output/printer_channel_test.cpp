// The printer text channel and a print job on a real printer: Qt's PDF printer, read back with
// pdftotext as a person would read the pages.

#include "output/print_job.h"
#include "output/printer_text_channel.h"
#include "tests/output/pdf_text.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPrinter>
#include <QTemporaryDir>

#include <cmath>
#include <stdexcept>

namespace kalepo {
namespace {

using testing::CanReadPdf;
using testing::PdfLines;
using testing::PdfPageLines;
using testing::PdfWords;

class PrintToPdf : public ::testing::Test {
protected:
    void SetUp() override {
        // Without pdftotext nothing printed could be checked, so the test is skipped rather than
        // failed.
        if (!CanReadPdf())
            GTEST_SKIP() << "pdftotext is missing (scripts/setup installs poppler-utils)";
        // Checked before the printer is pointed at pdf(), since an invalid folder has no usable
        // path for the file.
        ASSERT_TRUE(folder_.isValid());
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(pdf());
    }

    QString pdf() const { return folder_.filePath(QStringLiteral("job.pdf")); }

    // The printable area and the font's measures, in points from the paper's top left corner.
    QRectF printableArea() const { return printer_.pageRect(QPrinter::Point); }
    // Converts a length measured on the printer to PDF points, at 72 per inch; for example, at a
    // resolution of 600 dpi, 60 device pixels become 60 * 72 / 600 = 7.2 points.
    double toPoints(double devicePixels) const {
        return devicePixels * 72.0 / printer_.resolution();
    }
    // Measured against the printer device, so every value is in device pixels and goes through
    // toPoints before it is compared with pdftotext's boxes.
    QFontMetricsF metrics() const {
        return QFontMetricsF(PrinterTextChannel::DefaultFont(), &printer_);
    }

    // The channel lives only in this scope, and the tests read the PDF only after this returns.
    // The page count is taken before the channel goes.
    void print(const QStringList& lines) {
        PrinterTextChannel channel(printer_);
        // An ASSERT here returns only from print; the calling test goes on and fails on its own
        // checks.
        ASSERT_TRUE(channel.open());
        for (const QString& line : lines)
            channel.writeLine(line);
        pages_ = channel.pageCount();
    }

    QTemporaryDir folder_;
    // Declared after folder_, so it is built after the folder and destroyed before it.
    QPrinter printer_{QPrinter::HighResolution};
    int pages_ = 0;
};

// Four-digit zero-padded numbers make every line distinct, so a line lost or out of order shows in
// the final comparison.
TEST_F(PrintToPdf, LinesBeyondOnePageGoOnFurtherPagesInOrder) {
    QStringList lines;
    for (int i = 0; i < 250; ++i)
        lines += QStringLiteral("ligne %1").arg(i, 4, 10, QLatin1Char('0'));
    print(lines);
    const std::vector<QStringList> pages = PdfPageLines(pdf());
    // Lines per page is the printable height over the line spacing, rounded down. If 60 lines fit,
    // 250 lines need (250 + 59) / 60 = 5 pages, which is 250 / 60 rounded up.
    const int perPage = static_cast<int>(
        std::floor(printer_.pageRect(QPrinter::DevicePixel).height() / metrics().lineSpacing()));
    const int expectedPages = (250 + perPage - 1) / perPage;
    // Fewer than three pages would not test a break between two full pages.
    ASSERT_GE(expectedPages, 3);
    EXPECT_EQ(static_cast<int>(pages.size()), expectedPages);
    EXPECT_EQ(pages_, expectedPages);
    ASSERT_FALSE(pages.empty());
    // The first page must be full, so no line moves on before the page has room for no more.
    EXPECT_EQ(pages.front().size(), perPage);
    EXPECT_EQ(PdfLines(pdf()), lines);
}

TEST_F(PrintToPdf, TextStartsAtTheTopLeftCornerOfThePrintableArea) {
    // The empty middle line prints no word, so pdftotext finds exactly two words.
    print({QStringLiteral("Haut"), QString(), QStringLiteral("Bas")});
    const auto words = PdfWords(pdf());
    ASSERT_EQ(words.size(), 2u);
    const QRectF area = printableArea();
    EXPECT_NEAR(words[0].left, area.left(), 0.5);
    EXPECT_GE(words[0].top, area.top() - 0.5);
    // The first word's top lies between the top of the printable area and one ascent below it, so
    // the first line is not pushed down.
    EXPECT_LT(words[0].top, area.top() + toPoints(metrics().ascent()));
    // Single-spaced: an empty line between them is two line heights.
    EXPECT_NEAR(words[1].top - words[0].top, 2 * toPoints(metrics().lineSpacing()), 0.5);
    EXPECT_NEAR(words[1].left, area.left(), 0.5);
}

// Ten-letter blocks are added until the line is at least two and a half printable widths wide. It
// therefore wraps into exactly three pieces, each seen as one word because it has no blank.
TEST_F(PrintToPdf, ALongLineBreaksAfterTheLastCharacterThatFits) {
    QString longLine;
    while (metrics().horizontalAdvance(longLine) <
           2.5 * printer_.pageRect(QPrinter::DevicePixel).width())
        longLine += QStringLiteral("ABCDEFGHIJ");
    print({longLine, QStringLiteral("suite")});
    const QStringList lines = PdfLines(pdf());
    ASSERT_EQ(lines.size(), 4);
    // Joined back together, the three pieces must give the line unchanged: no character is lost or
    // repeated at a break.
    EXPECT_EQ(lines[0] + lines[1] + lines[2], longLine);
    EXPECT_EQ(lines[3], QStringLiteral("suite"));
    const auto words = PdfWords(pdf());
    ASSERT_EQ(words.size(), 4u);
    const QRectF area = printableArea();
    // The widest character in the font gives the bound for the check below. A gap at the right
    // edge smaller than that leaves no room for another character.
    const double widest = toPoints(metrics().maxWidth());
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(words[i].left, area.left(), 0.5) << "piece " << i;
        EXPECT_LE(words[i].right, area.right() + 0.5) << "piece " << i;
    }
    // Not one more character would have fitted.
    EXPECT_GT(words[0].right, area.right() - widest);
}

// The tab stops are multiples of 8 average character widths from the left edge. "a\tb" puts b at
// the first stop, and "\tc" puts c there too. The twelve letters of the third line already run
// past the first stop (the check below), so its d goes to the second stop.
TEST_F(PrintToPdf, ATabMovesToTheNextStopOfEightAverageCharacters) {
    print({QStringLiteral("a\tb"), QStringLiteral("\tc"), QStringLiteral("abcdefghijkl\td")});
    const auto words = PdfWords(pdf());
    ASSERT_EQ(words.size(), 5u);
    const double left = printableArea().left();
    const double stop = toPoints(8 * metrics().averageCharWidth());
    EXPECT_NEAR(words[1].left, left + stop, 0.5);
    EXPECT_NEAR(words[2].left, left + stop, 0.5);
    EXPECT_GT(toPoints(metrics().horizontalAdvance(QStringLiteral("abcdefghijkl"))), stop);
    EXPECT_NEAR(words[4].left, left + 2 * stop, 0.5);
}

TEST_F(PrintToPdf, AFormFeedStartsANewPage) {
    // The form feed is in the middle of a line. Text before it ends page 0, and text after it
    // starts page 1 at its top, followed by the next line.
    print({QStringLiteral("avant\fapres"), QStringLiteral("fin")});
    const std::vector<QStringList> pages = PdfPageLines(pdf());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], QStringList{QStringLiteral("avant")});
    EXPECT_EQ(pages[1], (QStringList{QStringLiteral("apres"), QStringLiteral("fin")}));
    const auto words = PdfWords(pdf());
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[1].page, 1);
    EXPECT_LT(words[1].top, printableArea().top() + toPoints(metrics().ascent()));
}

TEST_F(PrintToPdf, ALineBreakInsideALineStartsANewLine) {
    // "\r\n" counts as a single break, and a lone "\n" or "\r" counts as one each. The five words
    // must therefore stand one line spacing apart, each at the left edge.
    print({QStringLiteral("un\r\ndeux\ntrois\rquatre"), QStringLiteral("cinq")});
    const auto words = PdfWords(pdf());
    ASSERT_EQ(words.size(), 5u);
    const double lineHeight = toPoints(metrics().lineSpacing());
    for (std::size_t i = 1; i < words.size(); ++i) {
        EXPECT_NEAR(words[i].top - words[i - 1].top, lineHeight, 0.5) << i;
        EXPECT_NEAR(words[i].left, printableArea().left(), 0.5) << i;
    }
}

TEST_F(PrintToPdf, AJobWithoutLinesIsAnEmptyDocument) {
    // With no lines, pdftotext still finds one page, and that page has no text.
    print({});
    EXPECT_EQ(PdfPageLines(pdf()).size(), 1u);
    EXPECT_TRUE(PdfLines(pdf()).isEmpty());
}

TEST_F(PrintToPdf, EmptyLinesAtTheEndAddNoPage) {
    // Exactly one page of lines, then three empty ones. The empty lines would overflow the page
    // but must not open a second one.
    const int perPage = static_cast<int>(
        std::floor(printer_.pageRect(QPrinter::DevicePixel).height() / metrics().lineSpacing()));
    QStringList lines(perPage, QStringLiteral("x"));
    lines += QStringList(3, QString());
    print(lines);
    EXPECT_EQ(pages_, 1);
    EXPECT_EQ(PdfPageLines(pdf()).size(), 1u);
}

TEST_F(PrintToPdf, AJobThatCannotStartPrintsNothingAndSaysWhy) {
    // The output folder does not exist, so the job cannot open its file.
    printer_.setOutputFileName(folder_.filePath(QStringLiteral("absent/job.pdf")));
    LineListSource source({QStringLiteral("x")});
    // The progress callback always lets the job go on, so the failure can only come from starting
    // the job. done() of 0 shows that no line was taken from the source.
    const PrintJobOutcome outcome = RunPrintJob(printer_, source, [](auto, auto) { return true; });
    ASSERT_TRUE(outcome.error);
    EXPECT_FALSE(outcome.error->isEmpty());
    EXPECT_EQ(source.done(), 0u);
}

// A cancel leaves no file: neither a part of the document nor a spool file, and a file that
// was there under the chosen name stays as it was.
TEST_F(PrintToPdf, ACancelledJobLeavesNoFileAndTheFormerOneAsItWas) {
    // Runs once with no file at the chosen name and once with a file already holding "avant".
    for (const bool former : {false, true}) {
        if (former) {
            QFile file(pdf());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("avant");
        }
        LineListSource source(
            {QStringLiteral("un"), QStringLiteral("deux"), QStringLiteral("trois")});
        const PrintJobOutcome outcome =
            RunPrintJob(printer_, source, [](std::size_t done, std::size_t) { return done < 2; });
        EXPECT_TRUE(outcome.cancelled);
        EXPECT_FALSE(outcome.error);
        // QDir::Hidden also lists hidden files, so a hidden spool file left behind would show up
        // here.
        const QStringList left = QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden);
        if (former) {
            EXPECT_EQ(left, QStringList{QStringLiteral("job.pdf")});
            QFile file(pdf());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), "avant");
        } else {
            EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
        }
    }
}

// Every character of a line far wider than the page is printed, in order, over as many lines
// as it takes; the job stops within one printed line of a cancel, also inside that one line.
class LongLine : public PrintToPdf {
protected:
    // Repeats the pattern and cuts it to exactly length characters. The accented letter, slash and
    // blank are all part of what must come back.
    static QString Text(qsizetype length) {
        // No hyphen: pdftotext joins a word broken after one without it.
        const QString pattern = QStringLiteral("Zoé/0123456789abcdefghijklmnopqrstuvwxyz ");
        QString text;
        text.reserve(length);
        while (text.size() < length)
            text += pattern;
        text.truncate(length);
        return text;
    }
};

TEST_F(LongLine, IsPrintedWholeAndWrapped) {
    // 100000 characters on one source line, far wider than a page.
    const QString text = Text(100000);
    LineListSource source({QStringLiteral("Item :0 : ") + text});
    const PrintJobOutcome outcome = RunPrintJob(printer_, source, [](auto, auto) { return true; });
    ASSERT_FALSE(outcome.error);
    const QStringList lines = PdfLines(pdf());
    EXPECT_GT(lines.size(), 100);
    // pdftotext drops the blanks at the ends of lines: compare without any.
    QString printed = lines.join(QString());
    printed.remove(QLatin1Char(' '));
    QString expected = QStringLiteral("Item :0 : ") + text;
    expected.remove(QLatin1Char(' '));
    // Sizes are compared first, which gives a readable failure. The equality is then checked as a
    // bool so that a mismatch does not print two huge strings.
    EXPECT_EQ(printed.size(), expected.size());
    EXPECT_TRUE(printed == expected);
    EXPECT_GT(outcome.pages, 1);
    // The page count the job reports must match the pages in the PDF.
    EXPECT_EQ(static_cast<int>(PdfPageLines(pdf()).size()), outcome.pages);
}

TEST_F(LongLine, StopsWithinOnePrintedLineOfACancel) {
    // One line of a million characters, so the cancel arrives while that single line is still
    // being printed.
    LineListSource source({Text(1000000)});
    int asked = 0;
    const PrintJobOutcome outcome =
        RunPrintJob(printer_, source, [&](std::size_t, std::size_t) { return ++asked < 5; });
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(asked, 5) << "the job went on after the cancel";
    EXPECT_FALSE(QFile::exists(pdf()));
}

// A source that fails part way, as a tree walk meeting an index out of range would.
class FailingSource final : public PrintSource {
public:
    // Gives "ligne 1" and "ligne 2", then throws on the third call. done_ stays at 2, and total()
    // reports 5, a total the source never reaches.
    std::optional<QString> nextLine() override {
        if (done_ == 2)
            throw std::runtime_error("Index incorrect");
        return QStringLiteral("ligne %1").arg(++done_);
    }
    std::size_t done() const override { return done_; }
    std::size_t total() const override { return 5; }

private:
    std::size_t done_ = 0;
};

// A job is closed whatever stops its lines: the lines printed before the failure are printed.
TEST_F(PrintToPdf, AJobIsClosedWhenItsSourceFails) {
    FailingSource source;
    EXPECT_THROW(RunPrintJob(printer_, source, [](auto, auto) { return true; }),
                 std::runtime_error);
    // The two lines given before the throw are in the finished PDF, so the job was closed even
    // though the exception passed through RunPrintJob.
    EXPECT_EQ(PdfLines(pdf()), (QStringList{QStringLiteral("ligne 1"), QStringLiteral("ligne 2")}));
}

// The accented letter and the euro sign must come back from the PDF unchanged.
TEST_F(PrintToPdf, AccentedTextPrintsAsItIs) {
    print({QStringLiteral("Tel privé : 01 €")});
    EXPECT_EQ(PdfLines(pdf()), QStringList{QStringLiteral("Tel privé : 01 €")});
}

} // namespace
} // namespace kalepo
