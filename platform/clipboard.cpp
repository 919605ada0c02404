#include "platform/clipboard.h"

#include <QGuiApplication>
#include <QMimeData>

namespace kalepo {

bool PutTextOnClipboard(const QString& text, QClipboard::Mode mode) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || (mode == QClipboard::Selection && !clipboard->supportsSelection()) ||
        (mode == QClipboard::FindBuffer && !clipboard->supportsFindBuffer()))
        return false;
    // One format only: whatever the clipboard held before, in any format, is gone.
    auto* data = new QMimeData;
    data->setText(text);
    clipboard->setMimeData(data, mode);
    const QMimeData* held = clipboard->mimeData(mode);
    return held && held->hasText() && held->text() == text;
}

} // namespace kalepo
