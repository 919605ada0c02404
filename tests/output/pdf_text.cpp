/*
 * Reads a PDF's text back through the pdftotext program found on the search path, so tests can
 * check what was printed. CanReadPdf says whether that program was found. RunPdftotext runs it
 * with UTF-8 output to standard output. PdfPageLines splits that text at form feeds into pages of
 * right-trimmed, non-empty lines, and PdfLines joins the pages. PdfWords parses the -bbox output
 * into word boxes tagged with their zero-based page.
 */
#include "tests/output/pdf_text.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocumentFragment>

namespace kalepo::testing {

namespace {

// Empty when the program is not on the path.
QString Pdftotext() {
    return QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
}

// pdftotext's output on standard output; empty when it fails.
QString RunPdftotext(const QStringList& options, const QString& pdfPath) {
    QProcess process;
    // An output file of "-" sends the text to standard output.
    process.start(Pdftotext(),
                  options + QStringList{QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfPath,
                                        QStringLiteral("-")});
    // A two-minute timeout, a crash or a nonzero exit code all give the empty result.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

bool CanReadPdf() {
    return !Pdftotext().isEmpty();
}

std::vector<QStringList> PdfPageLines(const QString& pdfPath) {
    const QString text = RunPdftotext({}, pdfPath);
    std::vector<QStringList> pages;
    if (text.isEmpty())
        return pages;
    // Every page ends with a form feed.
    QStringList pageTexts = text.split(QLatin1Char('\f'));
    // The text after the last form feed is not a page.
    if (!pageTexts.isEmpty() && pageTexts.back().trimmed().isEmpty())
        pageTexts.removeLast();
    for (const QString& pageText : pageTexts) {
        QStringList lines;
        for (const QString& line : pageText.split(QLatin1Char('\n'))) {
            QString kept = line;
            // Trailing spaces are chopped and blank lines dropped, so pages compare without layout
            // padding.
            while (!kept.isEmpty() && kept.back().isSpace())
                kept.chop(1);
            if (!kept.isEmpty())
                lines += kept;
        }
        pages.push_back(lines);
    }
    return pages;
}

QStringList PdfLines(const QString& pdfPath) {
    QStringList all;
    for (const QStringList& page : PdfPageLines(pdfPath))
        all += page;
    return all;
}

std::vector<PdfWord> PdfWords(const QString& pdfPath) {
    const QString html = RunPdftotext({QStringLiteral("-bbox")}, pdfPath);
    // Matches either the start of a page element or a word element with its four coordinates. It
    // is static, so it is compiled once.
    static const QRegularExpression tag(
        QString::fromLatin1(R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" )re"
                            R"re(yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<PdfWord> words;
    // Starts at -1 so that the first page element brings it to 0.
    int page = -1;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(0) == QStringLiteral("<page ")) {
            ++page;
            continue;
        }
        words.push_back({.page = page,
                         .left = match.captured(1).toDouble(),
                         .top = match.captured(2).toDouble(),
                         .right = match.captured(3).toDouble(),
                         .bottom = match.captured(4).toDouble(),
                         .text = QTextDocumentFragment::fromHtml(match.captured(5)).toPlainText()});
    }
    return words;
}

} // namespace kalepo::testing
