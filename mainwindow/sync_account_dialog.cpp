/*
 * Dialog that edits a sync account: the address, user and password, whether the password is kept,
 * and when to sync automatically. Once offerAddressBooks has a program and an outline, a row
 * appears from which a SyncRunner asks the server for its address books. The returned list fills a
 * combo box, and the chosen book takes the place of the address in choice. accept keeps the dialog
 * open until an address and a user are given.
 */
#include "mainwindow/sync_account_dialog.h"

#include "mainwindow/sync_runner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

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

// The same address, give or take the closing "/" of a folder.
bool SameAddress(const QString& a, const QString& b) {
    auto bare = [](QString url) {
        while (url.endsWith(QLatin1Char('/')))
            url.chop(1);
        return url;
    };
    return bare(a) == bare(b);
}

} // namespace

SyncAccountDialog::SyncAccountDialog(const SyncAccountChoice& current, bool passwordKnown,
                                     bool secretStore, QWidget* parent)
    : QDialog(parent), openedWithUrl_(current.url), openedWithUser_(current.user) {
    setObjectName(QStringLiteral("syncAccount"));
    setWindowTitle(QStringLiteral("Compte de synchronisation"));

    address_ = Field(QStringLiteral("address"), current.url, this);
    address_->setPlaceholderText(QStringLiteral("https://serveur.exemple/"));
    address_->setToolTip(QStringLiteral("L'adresse du serveur, où les carnets d'adresses sont "
                                        "cherchés, ou celle d'un carnet d'adresses"));
    user_ = Field(QStringLiteral("user"), current.user, this);
    // The field starts empty even when a password is known; the placeholder only says that one
    // exists.
    password_ = Field(QStringLiteral("password"), QString(), this);
    password_->setEchoMode(QLineEdit::Password);
    if (passwordKnown)
        password_->setPlaceholderText(QStringLiteral("(inchangé)"));
    keepPassword_ = Choice(QStringLiteral("keepPassword"), QStringLiteral("Garder le mot de passe"),
                           current.keepPassword, this);
    keepPassword_->setToolTip(
        QStringLiteral("Le mot de passe est gardé dans le trousseau du bureau ; sinon, Kalepo "
                       "le garde en mémoire jusqu'à sa fermeture"));
    // Without a secret store the box is unchecked and disabled, so choice reports keepPassword
    // false whatever the account held.
    if (!secretStore) {
        keepPassword_->setChecked(false);
        keepPassword_->setEnabled(false);
        keepPassword_->setToolTip(
            QStringLiteral("Aucun trousseau de mots de passe (secret-tool) sur ce bureau : Kalepo "
                           "garde le mot de passe en mémoire jusqu'à sa fermeture"));
    }

    books_ = new QComboBox(this);
    books_->setObjectName(QStringLiteral("addressBooks"));
    // The list stays disabled until a search fills it; choice ignores the list while it is
    // disabled.
    books_->setEnabled(false);
    books_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    books_->setMinimumContentsLength(16);
    findBooks_ = new QPushButton(QStringLiteral("C&hercher les carnets"), this);
    findBooks_->setObjectName(QStringLiteral("findAddressBooks"));
    // Not auto-default, so Enter in a field presses OK rather than starting a search.
    findBooks_->setAutoDefault(false);
    findBooks_->setToolTip(
        QStringLiteral("Demander au serveur les carnets d'adresses de ce compte"));
    connect(findBooks_, &QPushButton::clicked, this, &SyncAccountDialog::findAddressBooks);
    // A list found for another address or user is not this account's.
    connect(address_, &QLineEdit::textEdited, this, &SyncAccountDialog::forgetAddressBooks);
    connect(user_, &QLineEdit::textEdited, this, &SyncAccountDialog::forgetAddressBooks);
    booksRow_ = new QWidget(this);
    auto* booksLine = new QHBoxLayout(booksRow_);
    booksLine->setContentsMargins(0, 0, 0, 0);
    booksLine->addWidget(books_, 1);
    booksLine->addWidget(findBooks_);
    booksLabel_ = new QLabel(QStringLiteral("&Carnet :"), this);
    booksLabel_->setBuddy(books_);
    // The row stays hidden until offerAddressBooks is given what a search needs.
    booksRow_->hide();
    booksLabel_->hide();

    auto* account = new QFormLayout;
    account->addRow(QStringLiteral("&Adresse :"), address_);
    account->addRow(QStringLiteral("&Utilisateur :"), user_);
    account->addRow(QStringLiteral("&Mot de passe :"), password_);
    account->addRow(booksLabel_, booksRow_);
    account->addRow(QString(), keepPassword_);

    const AutoSync& automatic = current.autoSync;
    afterLoad_ = Choice(QStringLiteral("afterLoad"), QStringLiteral("Après le &chargement"),
                        automatic.afterLoad, this);
    atClose_ = Choice(QStringLiteral("atClose"), QStringLiteral("À la &fermeture"),
                      automatic.atClose, this);
    // Periodic sync is on when the account has a positive number of minutes. When it is off, the
    // spin box shows the default.
    periodic_ = Choice(QStringLiteral("periodic"), QStringLiteral("&Toutes les"),
                       automatic.minutes > 0, this);
    minutes_ = new QSpinBox(this);
    minutes_->setObjectName(QStringLiteral("minutes"));
    // The range starts at 1: zero minutes means no periodic sync, and that comes from the check
    // box, not from the spin box.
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
    // Plain text, so a server message shown here is never read as markup.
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

void SyncAccountDialog::offerAddressBooks(const AddressBookSearch& search) {
    // Without a program to run or an outline to name the book after, no search is offered and the
    // row stays hidden.
    if (search.program.isEmpty() || search.outline.isEmpty())
        return;
    search_ = search;
    // The runner is made and connected only once, however often books are offered, so ended
    // reaches showAddressBooks once per search.
    if (!finder_) {
        finder_ = new SyncRunner(this);
        connect(finder_, &SyncRunner::ended, this, &SyncAccountDialog::showAddressBooks);
    }
    booksRow_->show();
    booksLabel_->show();
}

QString SyncAccountDialog::directoryName() const {
    // As kalepo-sync names the address book it makes: the file's name without its extension.
    QString name = search_.outline.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return name;
}

void SyncAccountDialog::findAddressBooks() {
    const SyncAccountChoice typed = choice();
    // Does nothing before offerAddressBooks has made the runner, or while a search is still
    // running.
    if (!finder_ || finder_->running())
        return;
    // The address field itself is checked, not a book picked from an earlier list.
    if (typed.address.isEmpty() || typed.user.isEmpty()) {
        problem_->setText(QStringLiteral("Donnez l'adresse et l'utilisateur."));
        problem_->show();
        return;
    }
    SyncRequest request;
    request.outline = search_.outline;
    request.url = typed.address;
    request.user = typed.user;
    request.listAddressBooks = true;
    // Through kalepo-sync's standard input, as for a sync; none: the desktop's secret store.
    if (!typed.password.isEmpty())
        request.password = typed.password;
    else if (!search_.knownPassword.isEmpty() && typed.address == openedWithUrl_ &&
             typed.user == openedWithUser_)
        request.password = search_.knownPassword;
    // The old list is cleared before the search, so a failed search leaves no stale books behind.
    forgetAddressBooks();
    problem_->hide();
    findBooks_->setEnabled(false);
    // The button is disabled and relabelled while the search runs; showAddressBooks restores it.
    findBooks_->setText(QStringLiteral("Recherche…"));
    finder_->start(search_.program, request);
}

void SyncAccountDialog::showAddressBooks() {
    findBooks_->setEnabled(true);
    findBooks_->setText(QStringLiteral("C&hercher les carnets"));
    const SyncRequest& asked = finder_->request();
    const SyncAccountChoice typed = choice();
    if (asked.url != typed.address || asked.user != typed.user)
        return; // the address or the user changed meanwhile: this list is not theirs
    const SyncOutcome& outcome = finder_->outcome();
    // Any end other than Synced is shown as a problem, with the runner's message after the prefix.
    if (outcome.end != SyncEnd::Synced) {
        problem_->setText(QStringLiteral("Carnets d'adresses introuvables : ") + outcome.message);
        problem_->show();
        return;
    }
    const QString name = directoryName();
    int chosen = -1;
    for (const QString& line : outcome.lines) {
        const QString url = line.section(QLatin1Char('\t'), 0, 0);
        const QString bookName = line.section(QLatin1Char('\t'), 1);
        if (url.isEmpty())
            continue;
        books_->addItem(bookName.isEmpty() ? url : bookName, url);
        books_->setItemData(books_->count() - 1, url, Qt::ToolTipRole);
        // The first book whose name equals the outline file's name exactly is picked; the
        // comparison is case-sensitive, so "Amis" does not match "amis".
        if (chosen < 0 && bookName == name)
            chosen = books_->count() - 1;
    }
    // An address that is itself an address book leads to that one only: no other can be made
    // there.
    const bool addressIsTheBook =
        books_->count() == 1 && SameAddress(books_->itemData(0).toString(), typed.address);
    if (!addressIsTheBook) {
        // This entry's data is empty, so choice keeps the typed server address when it is chosen.
        books_->addItem(QStringLiteral("Nouveau carnet « %1 »").arg(name), QString());
        if (chosen < 0)
            chosen = books_->count() - 1;
    }
    // With no match, the new-book entry is picked. When the address is the only book and nothing
    // matched, chosen is still -1 and max picks that book at index 0. The list always holds at
    // least one entry here.
    books_->setCurrentIndex(std::max(chosen, 0));
    books_->setEnabled(true);
}

void SyncAccountDialog::forgetAddressBooks() {
    books_->clear();
    books_->setEnabled(false);
}

SyncAccountChoice SyncAccountDialog::choice() const {
    SyncAccountChoice chosen;
    // Trimmed, so spaces typed around the address or the user are not sent.
    chosen.address = address_->text().trimmed();
    chosen.url = chosen.address;
    // A book of the list is the account's address: kalepo-sync takes it as the book itself. A
    // new one keeps the server's, where kalepo-sync makes it.
    const QString book = books_->currentData().toString();
    // While the list is disabled, or its new-book entry is chosen, the url stays the typed
    // address.
    if (books_->isEnabled() && !book.isEmpty())
        chosen.url = book;
    chosen.user = user_->text().trimmed();
    // Not trimmed, as spaces can be part of a password.
    chosen.password = password_->text();
    chosen.keepPassword = keepPassword_->isChecked();
    chosen.autoSync.afterLoad = afterLoad_->isChecked();
    chosen.autoSync.atClose = atClose_->isChecked();
    // Zero minutes when the box is unticked, whatever the spin box shows.
    chosen.autoSync.minutes = periodic_->isChecked() ? minutes_->value() : 0;
    return chosen;
}

void SyncAccountDialog::accept() {
    const SyncAccountChoice chosen = choice();
    // The url checked here is the chosen book when one is picked, else the typed address. When the
    // url is empty, focus goes to the address field; otherwise it goes to the user field.
    if (chosen.url.isEmpty() || chosen.user.isEmpty()) {
        problem_->setText(QStringLiteral("Donnez l'adresse et l'utilisateur."));
        problem_->show();
        (chosen.url.isEmpty() ? address_ : user_)->setFocus();
        return;
    }
    // Only here does the dialog close as accepted; until then it stays open and shows the problem.
    QDialog::accept();
}

} // namespace kalepo
