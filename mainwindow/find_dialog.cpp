/*
 * Builds the modeless find box: a text field limited to code-page characters, whole-word and
 * match-case boxes, and the Suivant and Annuler buttons. The dialog does no searching itself:
 * Suivant (also the default button, so Enter presses it) and F3 emit findNext, and the receiver
 * reads findText, wholeWord and matchCase. Suivant is enabled only while the text is not empty.
 */
#include "mainwindow/find_dialog.h"

#include "mainwindow/code_page_validator.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalepo {

FindDialog::FindDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FindDialog1"));
    setWindowTitle(QStringLiteral("Rechercher"));
    setModal(false);

    auto* label = new QLabel(QStringLiteral("&Rechercher :"), this);
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("findText"));
    text_->setMaxLength(kMaxTextLength);
    // Titles hold only code-page characters: any other could never be found.
    text_->setValidator(new CodePageValidator(CodePageValidator::Field::Entry, text_));
    label->setBuddy(text_);

    wholeWord_ = new QCheckBox(QStringLiteral("Mot &entier"), this);
    wholeWord_->setObjectName(QStringLiteral("wholeWord"));
    matchCase_ = new QCheckBox(QStringLiteral("Respecter la &casse"), this);
    matchCase_->setObjectName(QStringLiteral("matchCase"));

    next_ = new QPushButton(QStringLiteral("&Suivant"), this);
    next_->setObjectName(QStringLiteral("findNext"));
    next_->setDefault(true);
    // Disabled at first since the field starts empty; setFindText later enables it through
    // textChanged.
    next_->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Annuler"), this);
    cancel->setObjectName(QStringLiteral("cancel"));

    // As the desktop's find dialogs do: nothing to find, nothing to press.
    connect(text_, &QLineEdit::textChanged, this,
            [this](const QString& text) { next_->setEnabled(!text.isEmpty()); });
    // clicked is connected straight to the findNext signal, so the button re-emits it with no slot
    // in between.
    connect(next_, &QPushButton::clicked, this, &FindDialog::findNext);
    // Annuler and Escape both reject, which only hides the dialog; its fields stay for the next
    // opening.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QVBoxLayout;
    auto* textRow = new QHBoxLayout;
    textRow->addWidget(label);
    textRow->addWidget(text_, 1);
    fields->addLayout(textRow);
    fields->addWidget(wholeWord_);
    fields->addWidget(matchCase_);
    fields->addStretch(1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(next_);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    setMinimumWidth(380);
}

void FindDialog::keyPressEvent(QKeyEvent* event) {
    // F3 repeats the search here as it does from the tree.
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        // A disabled Suivant means an empty text, so F3 then does nothing; the key is consumed
        // either way instead of reaching QDialog.
        if (next_->isEnabled())
            emit findNext();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString FindDialog::findText() const {
    return text_->text();
}

void FindDialog::setFindText(const QString& text) {
    text_->setText(text);
}

bool FindDialog::wholeWord() const {
    return wholeWord_->isChecked();
}

bool FindDialog::matchCase() const {
    return matchCase_->isChecked();
}

} // namespace kalepo
