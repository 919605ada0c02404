/*
 * Shows the report lines as read-only plain text in a modeless box that deletes itself when
 * closed, with one button that copies the whole text and one that closes the box.
 */
#include "mainwindow/import_report_dialog.h"

#include "platform/clipboard.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalepo {

ImportReportDialog::ImportReportDialog(const QStringList& lines, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("importReport"));
    setWindowTitle(QStringLiteral("Importer des contacts (vCard)"));
    // The dialog is freed when it is closed, so it needs no other owner to go away.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("reportText"));
    // Card titles and texts come from the file: shown as plain text, never as markup.
    text_->setPlainText(lines.join(QLatin1Char('\n')));
    text_->setReadOnly(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // No wrapping keeps each report line on one screen line, however long a title is.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* copy = new QPushButton(QStringLiteral("Copier"), this);
    copy->setObjectName(QStringLiteral("copy"));
    auto* close = new QPushButton(QStringLiteral("Fermer"), this);
    close->setObjectName(QStringLiteral("close"));
    // Close is the default button, so Enter closes the box.
    close->setDefault(true);
    // The text is read at the moment Copier is clicked, so the whole report as shown goes to the
    // clipboard.
    connect(copy, &QPushButton::clicked, this, [this] { PutTextOnClipboard(text()); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(copy);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_, 1);
    layout->addLayout(buttons);
    resize(560, 260);
}

QString ImportReportDialog::text() const {
    return text_->toPlainText();
}

} // namespace kalepo
