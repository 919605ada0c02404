#pragma once
// Boxes for tests: every box the code under test shows is recorded in `shown`, and answered
// from the expectations the test queued beforehand, in order. A box that was not expected, or
// whose kind or text differs from the next expectation, fails the running test and gets a
// harmless answer (Non, the default text, no file, no printing). Link kalepo_platform_testing.
//
//     ScopedScriptedDialogs boxes;   // installed in Dialogs() for this scope
//     boxes->expectQuestion("Quitter Kalepo ???", Answer::Yes);
//     boxes->expectSave(dir.filePath("a.kxt"));
//     window.close();
//     EXPECT_EQ(boxes->shown.at(1).fileDialog.defaultSuffix, "kxt");
//     // leaving the scope fails the test if an expectation was not used

#include "platform/user_dialogs.h"

#include <QString>

#include <deque>
#include <optional>
#include <vector>

namespace kalepo {

class ScriptedUserDialogs final : public UserDialogs {
public:
    // One box shown. kind is "notice", "error", "plain", "question", "input", "open", "save"
    // or "print". text is the message, the input box's prompt, or the file dialog's preset
    // file name.
    struct Box {
        QString kind{};
        QString caption{};
        QString text{};
        QString defaultText{};             // input boxes
        InputEcho echo = InputEcho::Shown; // input boxes
        FileDialogSettings fileDialog{};   // open and save dialogs
        QStringList buttons{};             // choices
    };
    std::vector<Box> shown;

    // A notice of any kind, or of the given kind, with this text.
    void expectNotice(const QString& text);
    void expectNotice(MessageKind kind, const QString& text);
    // The general error box (errorBox) with this text.
    void expectError(const QString& text);
    void expectPlainNotice(const QString& text);
    void expectQuestion(const QString& text, Answer answer);
    // A question with buttons of its own (choice), answered with the button at `button`; the
    // buttons offered are recorded in the box's `buttons`.
    void expectChoice(const QString& text, int button);
    // An input box, with any prompt or the given one; nothing means the user chose "Annuler".
    void expectInput(std::optional<QString> answer);
    void expectInput(const QString& prompt, std::optional<QString> answer);
    // The file the user chooses; nothing means the user cancelled.
    void expectOpen(std::optional<QString> path);
    void expectSave(std::optional<QString> path);
    // The print dialog: print (on the printer as it stands) or cancel.
    void expectPrint(bool accepted);
    // The print dialog, where the user chooses printing to this PDF file.
    void expectPrintToFile(const QString& pdfPath);
    // No print dialog can be prepared: the system offers nowhere to print.
    void expectNoPrinter();

    bool allAnswered() const { return expected_.empty(); }
    // Fails the running test, naming them, if some expectations were not used.
    void verifyAllAnswered();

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

private:
    struct Expected {
        QString kind{};
        std::optional<QString> text{}; // nothing: any text
        std::optional<QString> caption{};
        Answer answer = Answer::No;
        int button = 0;                          // choices
        std::optional<QString> reply{};          // input text or chosen file
        PrintChoice print = PrintChoice::Cancel; // print dialog; reply: the PDF file chosen
    };
    // The expectation for a box just recorded, or nothing (the test then has failed).
    std::optional<Expected> take(const Box& box);

    std::deque<Expected> expected_;
};

// Installs a ScriptedUserDialogs for its lifetime, puts back the former boxes afterwards, and
// fails the test if an expectation was left unused.
class ScopedScriptedDialogs {
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScopedScriptedDialogs(const ScopedScriptedDialogs&) = delete;
    ScopedScriptedDialogs& operator=(const ScopedScriptedDialogs&) = delete;

    ScriptedUserDialogs* operator->() const { return dialogs_; }
    ScriptedUserDialogs& operator*() const { return *dialogs_; }

private:
    ScriptedUserDialogs* dialogs_;
    std::unique_ptr<UserDialogs> former_;
};

} // namespace kalepo
