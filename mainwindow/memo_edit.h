#pragma once
// The multi-line memos of an entry (address and notes). They hold exactly what the record can
// store: characters of the code page only, and at most 255 stored characters, a line break
// counting as the two it takes in the record (CR LF). Setting the text they already hold
// raises no change.

#include <QPlainTextEdit>

#include <string>

namespace kalepo {

class MemoEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MemoEdit(QWidget* parent = nullptr);

    int maxLength() const { return maxLength_; }
    void setMaxLength(int length) { maxLength_ = length; }

    // The text as the record stores it: code-page bytes, lines separated by CR LF.
    std::string storedText() const;
    // Shows a stored text (lines separated by CR LF); nothing happens when it is already shown.
    void setStoredText(std::string_view bytes);

    // The stored length of a text typed or pasted here.
    static int StoredLength(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Room left for new text once the selection (which the new text replaces) is gone.
    int roomLeft() const;
    bool fits(const QString& text) const;

    int maxLength_ = 255;
};

} // namespace kalepo
