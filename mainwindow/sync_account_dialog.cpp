#include "mainwindow/sync_account_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kalepo {

namespace {

QLineEdit* Field(const QString& name, const QString& text, QWidget* parent) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(name);
    return field;
}

QCheckBox* Choice(const QString& name, const QString& text, bool checked, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

} // namespace

SyncAccountDialog::SyncAccountDialog(const SyncAccountChoice& current, bool passwordKnown,
                                     bool secretStore, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("syncAccount"));
    setWindowTitle(QStringLiteral("Compte de synchronisation"));

    address_ = Field(QStringLiteral("address"), current.url, this);
    address_->setPlaceholderText(QStringLiteral("https://serveur.exemple/"));
    address_->setToolTip(QStringLiteral("L'adresse du serveur, où les carnets d'adresses sont "
                                        "cherchés, ou celle d'un carnet d'adresses"));
    user_ = Field(QStringLiteral("user"), current.user, this);
    password_ = Field(QStringLiteral("password"), QString(), this);
    password_->setEchoMode(QLineEdit::Password);
    if (passwordKnown)
        password_->setPlaceholderText(QStringLiteral("(inchangé)"));
    keepPassword_ = Choice(QStringLiteral("keepPassword"), QStringLiteral("Garder le mot de passe"),
                           current.keepPassword, this);
    keepPassword_->setToolTip(
        QStringLiteral("Le mot de passe est gardé dans le trousseau du bureau ; sinon, Kalepo "
                       "le garde en mémoire jusqu'à sa fermeture"));
    if (!secretStore) {
        keepPassword_->setChecked(false);
        keepPassword_->setEnabled(false);
        keepPassword_->setToolTip(
            QStringLiteral("Aucun trousseau de mots de passe (secret-tool) sur ce bureau : Kalepo "
                           "garde le mot de passe en mémoire jusqu'à sa fermeture"));
    }

    auto* account = new QFormLayout;
    account->addRow(QStringLiteral("&Adresse :"), address_);
    account->addRow(QStringLiteral("&Utilisateur :"), user_);
    account->addRow(QStringLiteral("&Mot de passe :"), password_);
    account->addRow(QString(), keepPassword_);

    const AutoSync& automatic = current.autoSync;
    afterLoad_ = Choice(QStringLiteral("afterLoad"), QStringLiteral("Après le &chargement"),
                        automatic.afterLoad, this);
    atClose_ = Choice(QStringLiteral("atClose"), QStringLiteral("À la &fermeture"),
                      automatic.atClose, this);
    periodic_ = Choice(QStringLiteral("periodic"), QStringLiteral("&Toutes les"),
                       automatic.minutes > 0, this);
    minutes_ = new QSpinBox(this);
    minutes_->setObjectName(QStringLiteral("minutes"));
    minutes_->setRange(1, kMostSyncMinutes);
    minutes_->setValue(automatic.minutes > 0 ? automatic.minutes : kDefaultSyncMinutes);
    minutes_->setSuffix(QStringLiteral(" minutes"));
    minutes_->setAccessibleName(QStringLiteral("Minutes entre deux synchronisations"));
    minutes_->setEnabled(periodic_->isChecked());
    connect(periodic_, &QCheckBox::toggled, minutes_, &QWidget::setEnabled);

    auto* every = new QHBoxLayout;
    every->addWidget(periodic_);
    every->addWidget(minutes_);
    every->addStretch(1);
    auto* automaticBox = new QGroupBox(QStringLiteral("Synchroniser automatiquement"), this);
    auto* automaticLayout = new QVBoxLayout(automaticBox);
    automaticLayout->addWidget(afterLoad_);
    automaticLayout->addWidget(atClose_);
    automaticLayout->addLayout(every);

    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("problem"));
    problem_->setTextFormat(Qt::PlainText);
    problem_->hide();

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(account);
    layout->addWidget(automaticBox);
    layout->addWidget(problem_);
    layout->addWidget(buttons);
    resize(460, sizeHint().height());
}

SyncAccountChoice SyncAccountDialog::choice() const {
    SyncAccountChoice chosen;
    chosen.url = address_->text().trimmed();
    chosen.user = user_->text().trimmed();
    chosen.password = password_->text();
    chosen.keepPassword = keepPassword_->isChecked();
    chosen.autoSync.afterLoad = afterLoad_->isChecked();
    chosen.autoSync.atClose = atClose_->isChecked();
    chosen.autoSync.minutes = periodic_->isChecked() ? minutes_->value() : 0;
    return chosen;
}

void SyncAccountDialog::accept() {
    const SyncAccountChoice chosen = choice();
    if (chosen.url.isEmpty() || chosen.user.isEmpty()) {
        problem_->setText(QStringLiteral("Donnez l'adresse et l'utilisateur."));
        problem_->show();
        (chosen.url.isEmpty() ? address_ : user_)->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace kalepo
