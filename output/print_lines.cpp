/*
 * Builds the print lines for the two commands. The selection's lines are built in full from the
 * shown fields and memo screen lines. The directory source builds each node's nine-line block only
 * when the previous block is used up.
 */
#include "output/print_lines.h"

#include "platform/code_page_text.h"

namespace kalepo {

namespace {

// The memo's screen lines without the final empty one.
QStringList PrintedMemoLines(const QStringList& screenLines) {
    QStringList lines = screenLines;
    // Only one trailing empty line is dropped, so a memo ending in two empty screen lines still
    // prints one of them.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QStringList SelectionPrintLines(const ShownEntry& entry) {
    QStringList lines{
        QString(),
        QStringLiteral("Item : ") + entry.title,
        QStringLiteral("Tel privé : ") + entry.telPrive,
        QStringLiteral("Tel pro : ") + entry.telPro,
        QStringLiteral("Tel fax : ") + entry.telFax,
        QStringLiteral("Tel mobile : ") + entry.telMobile,
        QStringLiteral("Mail : ") + entry.mail,
        QStringLiteral("Web : ") + entry.web,
        QStringLiteral("Adresse :"),
    };
    lines += PrintedMemoLines(entry.addressScreenLines);
    lines += QStringLiteral("Notes :");
    lines += PrintedMemoLines(entry.notesScreenLines);
    lines += QString();
    return lines;
}

std::array<QString, 9> EntryPrintBlock(std::size_t index, const DirectoryNode& node) {
    const EntryRecord record = node.record();
    // Here the title and fields come from the stored record through the code page conversion, and
    // the index is the absolute node number, counted from 0.
    return {
        QString(),
        QStringLiteral("Item :") + QString::number(index) + QStringLiteral(" : ") +
            FromCodePage(node.title()),
        QStringLiteral("Tel privé : ") + FromCodePage(record.TelPrive.text()),
        QStringLiteral("Tel pro : ") + FromCodePage(record.TelPro.text()),
        QStringLiteral("Tel fax : ") + FromCodePage(record.TelFax.text()),
        QStringLiteral("Tel mobile : ") + FromCodePage(record.TelMobile.text()),
        QStringLiteral("Mail : ") + FromCodePage(record.Mail.text()),
        QStringLiteral("Web : ") + FromCodePage(record.Web.text()),
        QString(),
    };
}

std::optional<QString> LineListSource::nextLine() {
    if (next_ >= static_cast<std::size_t>(lines_.size()))
        return std::nullopt;
    return lines_[static_cast<qsizetype>(next_++)];
}

std::optional<QString> DirectorySource::nextLine() {
    // Because inBlock_ starts at 9, the first call builds node 0's block; after a block's ninth
    // line, the next call builds the following node's block.
    if (inBlock_ == block_.size()) {
        if (nextNode_ >= tree_.EntryCount())
            return std::nullopt;
        const DirectoryNode* node = tree_.NodeAtIndex(static_cast<long long>(nextNode_));
        block_ = EntryPrintBlock(nextNode_, *node);
        ++nextNode_;
        inBlock_ = 0;
    }
    // Moving the string out is harmless because each line is handed out once; done() counts a node
    // only after its last line has gone.
    return std::move(block_[inBlock_++]);
}

} // namespace kalepo
