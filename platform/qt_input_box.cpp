#include "platform/qt_user_dialogs.h"

#include "platform/centred_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalepo {

namespace {

// Texts that go into the settings file and the entry fields are held to this length.
constexpr int kInputMaxLength = 255;

} // namespace

QString QtUserDialogs::inputBox(const QString& caption, const QString& prompt,
                                const QString& defaultText, InputEcho echo) {
    CentredDialog<QDialog> dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);

    auto* label = new QLabel(prompt, &dialog);
    label->setTextFormat(Qt::PlainText);
    auto* edit = new QLineEdit(&dialog);
    edit->setMaxLength(kInputMaxLength);
    edit->setEchoMode(echo == InputEcho::Masked ? QLineEdit::Password : QLineEdit::Normal);
    edit->setText(defaultText);
    edit->selectAll();
    label->setBuddy(edit);

    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    dialog.setMinimumWidth(360);
    edit->setFocus();

    // Escape, "Annuler" and the title bar's close all reject, which keeps the default text.
    if (dialog.exec() != QDialog::Accepted)
        return defaultText;
    return edit->text();
}

} // namespace kalepo
