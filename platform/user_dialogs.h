#pragma once
// Every box the program shows goes through one UserDialogs object, reached with Dialogs().
// The program uses the real boxes (QtUserDialogs, installed on first use); a test installs a
// ScriptedUserDialogs (scripted_user_dialogs.h) that records each box and answers from a script,
// so that no test ever waits on a real box.
//
// All boxes are modal and centred on the screen. Texts are shown as plain text, never as markup.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QPrinter;

namespace kalepo {

// The four kinds of captioned box a command shows itself.
enum class MessageKind { Warning, Error, Information, Confirmation };

// "Avertissement", "Erreur", "Information" or "Confirmation".
QString CaptionOf(MessageKind kind);

// The application title: the caption of the general error box and of plain notices.
// QGuiApplication::applicationDisplayName(), or "Kalepo" when that is empty.
QString ApplicationTitle();

// How a question ended: "&Oui" or Enter; "&Non" or Escape; the box closed by its title bar.
// Only No means "give up": every other end lets the command go on.
enum class Answer { Yes, No, Closed };

// Whether an input box shows what is typed or hides it (password fields).
enum class InputEcho { Shown, Masked };

// How the print dialog ended: print on the printer as chosen, print nothing, or no dialog could
// be prepared because the system offers nowhere to print.
enum class PrintChoice { Print, Cancel, NoPrinter };

// What the open and save dialogs are set up with.
struct FileDialogSettings {
    QString caption;       // empty: the dialog's own caption
    QString initialFolder; // empty: the current folder
    // Pairs "description|patterns" joined by "|", several patterns separated by ";",
    // e.g. "Kalepo (*.kxt)|*.kxt|Tous les fichiers (*.*)|*.*". Empty: every file.
    QString filter;
    QString fileName;              // preset file name
    QString defaultSuffix;         // added to a typed name that has no extension ("kxt", no dot)
    bool fileMustExist = false;    // open: only an existing file is accepted
    bool confirmOverwrite = false; // save: ask before replacing an existing file
    bool resizable = true;

    bool operator==(const FileDialogSettings&) const = default;
};

class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // A box of the given kind: its caption, its icon, one button "OK".
    virtual void notice(MessageKind kind, const QString& text) = 0;
    // The general error box: the application title, the error icon, one "OK". The text is
    // shown as given (the caller has added the full stop).
    virtual void errorBox(const QString& text) = 0;
    // The application title, no icon, one "OK".
    virtual void plainNotice(const QString& text) = 0;
    // Buttons "&Oui" (the default) and "&Non" (Escape).
    virtual Answer question(MessageKind kind, const QString& text) = 0;
    // A question with the caller's own buttons (the first is the default, the last answers the
    // Escape key and a close by the title bar): the position of the button chosen.
    virtual int choice(MessageKind kind, const QString& text, const QStringList& buttons) = 0;
    // One edit field of at most 255 characters that starts with the default text selected,
    // buttons "OK" (the default) and "Annuler" (Escape). What was typed on OK; the default
    // text unchanged on Annuler or when the box is closed.
    virtual QString inputBox(const QString& caption, const QString& prompt,
                             const QString& defaultText, InputEcho echo) = 0;
    QString inputBox(const QString& caption, const QString& prompt, const QString& defaultText) {
        return inputBox(caption, prompt, defaultText, InputEcho::Shown);
    }
    // The chosen file's full path, or nothing when the user cancelled.
    virtual std::optional<QString> openFile(const FileDialogSettings& settings) = 0;
    virtual std::optional<QString> saveFile(const FileDialogSettings& settings) = 0;
    // The print dialog over the given printer, which it opens on. On Print the printer carries
    // the choices made (printer or PDF file, its settings, the number of copies).
    virtual PrintChoice printDialog(QPrinter& printer) = 0;
};

// The boxes in use. The real ones unless a test has installed others.
UserDialogs& Dialogs();

// Installs the given boxes (nothing: the real ones again) and gives back the former ones.
std::unique_ptr<UserDialogs> SetDialogs(std::unique_ptr<UserDialogs> dialogs);

} // namespace kalepo
