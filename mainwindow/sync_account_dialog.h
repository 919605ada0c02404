#pragma once
// "Compte de synchronisation…": the CardDAV account of the directory on screen (the address of a
// server, whose address books are found from it, or of one address book; the user; the
// password, masked) and when the window syncs by itself. The account belongs to the directory
// (kalepo-sync keeps it beside the pair); the automatic syncs are the window's settings.
//
// "Chercher les carnets" asks kalepo-sync, in the background, which address books the account
// leads to: the user may choose one of them, or a new one named after the directory. The list
// is optional: without it the address is the account's, as typed.

#include "mainwindow/sync_settings.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kalepo {

struct SyncAccountChoice {
    QString url;     // the address book chosen in the list, or else the address typed
    QString address; // the address typed
    QString user;
    QString password; // empty: the one already known this session, or none
    bool keepPassword = false;
    AutoSync autoSync;
};

// What finding the address books needs: without a program the box offers no list.
struct AddressBookSearch {
    QString program;       // kalepo-sync
    QString outline;       // the directory's pair; a new address book is named after it
    QString knownPassword; // the window's password for the account the box opened with
};

class SyncRunner;

class SyncAccountDialog : public QDialog {
    Q_OBJECT
public:
    // `passwordKnown`: the window holds the account's password this session (the field may stay
    // empty). `secretStore`: the desktop offers a store to keep it in.
    SyncAccountDialog(const SyncAccountChoice& current, bool passwordKnown, bool secretStore,
                      QWidget* parent);

    // Shows "Chercher les carnets" and the list it fills.
    void offerAddressBooks(const AddressBookSearch& search);

    SyncAccountChoice choice() const;

    // An address and a user are needed: without them the box stays open and says so.
    void accept() override;

private:
    void findAddressBooks();
    void showAddressBooks();
    void forgetAddressBooks();
    QString directoryName() const;

    QString openedWithUrl_; // the account the box opened with
    QString openedWithUser_;
    AddressBookSearch search_;
    SyncRunner* finder_ = nullptr;
    QLineEdit* address_;
    QLineEdit* user_;
    QLineEdit* password_;
    QComboBox* books_;
    QPushButton* findBooks_;
    QWidget* booksRow_;
    QLabel* booksLabel_;
    QCheckBox* keepPassword_;
    QCheckBox* afterLoad_;
    QCheckBox* atClose_;
    QCheckBox* periodic_;
    QSpinBox* minutes_;
    QLabel* problem_;
};

} // namespace kalepo
