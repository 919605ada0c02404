#pragma once
// Reads a printed PDF back with poppler's pdftotext, as a person would read the paper: the text
// of each page, and where each word stands on its page.

#include <QString>
#include <QStringList>

#include <vector>

namespace kalepo::testing {

// Whether pdftotext is there to read PDF files with (scripts/setup installs it).
bool CanReadPdf();

// The lines of each page, blank lines left out and trailing spaces gone (pdftotext keeps
// neither). An empty list when the file cannot be read as a PDF.
std::vector<QStringList> PdfPageLines(const QString& pdfPath);

// The non-blank lines of every page, in order.
QStringList PdfLines(const QString& pdfPath);

struct PdfWord {
    int page = 0;                                    // from 0
    double left = 0, top = 0, right = 0, bottom = 0; // points from the page's top left corner
    QString text;
};

// Every word of the document with its box, in reading order.
std::vector<PdfWord> PdfWords(const QString& pdfPath);

} // namespace kalepo::testing
