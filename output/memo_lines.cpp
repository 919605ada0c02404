#include "output/memo_lines.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

namespace kalepo {

namespace {

// A soft line break (Shift+Enter) ends its screen line but is not part of the printed text.
QString WithoutLineSeparators(QString text) {
    text.remove(QChar::LineSeparator);
    return text;
}

} // namespace

QStringList ScreenLines(const QPlainTextEdit& memo) {
    QStringList lines;
    const QTextDocument* document = memo.document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // The memo lays its blocks out lazily, when they are painted; asking for a block's
        // rectangle lays it out at the memo's present width.
        layout->blockBoundingRect(block);
        const QTextLayout* blockLayout = block.layout();
        const QString text = block.text();
        if (!blockLayout || blockLayout->lineCount() == 0) {
            lines += WithoutLineSeparators(text);
            continue;
        }
        for (int i = 0; i < blockLayout->lineCount(); ++i) {
            const QTextLine line = blockLayout->lineAt(i);
            lines += WithoutLineSeparators(text.mid(line.textStart(), line.textLength()));
        }
    }
    if (lines.isEmpty())
        lines += QString();
    return lines;
}

} // namespace kalepo
