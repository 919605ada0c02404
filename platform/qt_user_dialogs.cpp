#include "platform/qt_user_dialogs.h"

#include "platform/centred_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace kalepo {

namespace {

// A message box that tells a close by the title bar from the Escape button: Qt turns a close
// into a click on the escape button, but a question must answer "closed" there, not "Non".
class MessageBox final : public CentredDialog<QMessageBox> {
public:
    MessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text)
        : CentredDialog<QMessageBox>(QApplication::activeWindow()) {
        setIcon(icon);
        setWindowTitle(caption);
        setTextFormat(Qt::PlainText);
        setText(text);
        // A screen reader announces a box by its name and description: the caption alone would
        // leave the question unread until the user went looking for it.
        setAccessibleName(caption);
        setAccessibleDescription(text);
    }

    bool closedByTitleBar() const { return closedByTitleBar_; }

protected:
    void closeEvent(QCloseEvent* event) override {
        const bool undecided = clickedButton() == nullptr;
        QMessageBox::closeEvent(event);
        if (undecided && event->isAccepted())
            closedByTitleBar_ = true;
    }

private:
    bool closedByTitleBar_ = false;
};

QMessageBox::Icon IconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

void ShowWithOk(QMessageBox::Icon icon, const QString& caption, const QString& text) {
    MessageBox box(icon, caption, text);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

} // namespace

void QtUserDialogs::notice(MessageKind kind, const QString& text) {
    ShowWithOk(IconOf(kind), CaptionOf(kind), text);
}

void QtUserDialogs::errorBox(const QString& text) {
    ShowWithOk(QMessageBox::Critical, ApplicationTitle(), text);
}

void QtUserDialogs::plainNotice(const QString& text) {
    ShowWithOk(QMessageBox::NoIcon, ApplicationTitle(), text);
}

Answer QtUserDialogs::question(MessageKind kind, const QString& text) {
    MessageBox box(IconOf(kind), CaptionOf(kind), text);
    QPushButton* yes = box.addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    if (box.closedByTitleBar())
        return Answer::Closed;
    if (box.clickedButton() == yes)
        return Answer::Yes;
    if (box.clickedButton() == no)
        return Answer::No;
    return Answer::Closed;
}

int QtUserDialogs::choice(MessageKind kind, const QString& text, const QStringList& buttons) {
    MessageBox box(IconOf(kind), CaptionOf(kind), text);
    QList<QPushButton*> added;
    for (const QString& label : buttons)
        added.append(box.addButton(label, QMessageBox::ActionRole));
    if (added.isEmpty())
        return -1;
    box.setDefaultButton(added.first());
    box.setEscapeButton(added.last());
    box.exec();
    const auto chosen = added.indexOf(static_cast<QPushButton*>(box.clickedButton()));
    return box.closedByTitleBar() || chosen < 0 ? static_cast<int>(added.size()) - 1
                                                : static_cast<int>(chosen);
}

PrintChoice QtUserDialogs::printDialog(QPrinter& printer) {
#if QT_CONFIG(printdialog)
    if (!printer.isValid())
        return PrintChoice::NoPrinter;
    CentredDialog<QPrintDialog> dialog(&printer, QApplication::activeWindow());
    // The system's printers and a PDF file; every page is printed, so no range or selection.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize |
                      QAbstractPrintDialog::PrintCollateCopies);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    return dialog.exec() == QDialog::Accepted ? PrintChoice::Print : PrintChoice::Cancel;
#else
    Q_UNUSED(printer);
    return PrintChoice::NoPrinter;
#endif
}

} // namespace kalepo
