#pragma once
// The real boxes, built with Qt widgets: French captions and buttons, plain-text messages,
// modal and centred on the screen. The file dialogs are Qt's own (not the desktop's) so that
// they behave the same on every desktop and take our French labels.

#include "platform/user_dialogs.h"

namespace kalepo {

class QtUserDialogs final : public UserDialogs {
public:
    using UserDialogs::inputBox;

    void notice(MessageKind kind, const QString& text) override;
    void errorBox(const QString& text) override;
    void plainNotice(const QString& text) override;
    Answer question(MessageKind kind, const QString& text) override;
    int choice(MessageKind kind, const QString& text, const QStringList& buttons) override;
    QString inputBox(const QString& caption, const QString& prompt, const QString& defaultText,
                     InputEcho echo) override;
    std::optional<QString> openFile(const FileDialogSettings& settings) override;
    std::optional<QString> saveFile(const FileDialogSettings& settings) override;
    PrintChoice printDialog(QPrinter& printer) override;
};

// The question asked before a save replaces an existing file.
QString OverwriteQuestion(const QString& path);

} // namespace kalepo
