#pragma once
// "Compte de synchronisation…": the CardDAV account of the directory on screen (the address of a
// server, whose address books are found from it, or of one address book; the user; the
// password, masked) and when the window syncs by itself. The account belongs to the directory
// (kalepo-sync keeps it beside the pair); the automatic syncs are the window's settings.

#include "mainwindow/sync_settings.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace kalepo {

struct SyncAccountChoice {
    QString url;
    QString user;
    QString password; // empty: the one already known this session, or none
    bool keepPassword = false;
    AutoSync autoSync;
};

class SyncAccountDialog : public QDialog {
    Q_OBJECT
public:
    // `passwordKnown`: the window holds the account's password this session (the field may stay
    // empty). `secretStore`: the desktop offers a store to keep it in.
    SyncAccountDialog(const SyncAccountChoice& current, bool passwordKnown, bool secretStore,
                      QWidget* parent);

    SyncAccountChoice choice() const;

    // An address and a user are needed: without them the box stays open and says so.
    void accept() override;

private:
    QLineEdit* address_;
    QLineEdit* user_;
    QLineEdit* password_;
    QCheckBox* keepPassword_;
    QCheckBox* afterLoad_;
    QCheckBox* atClose_;
    QCheckBox* periodic_;
    QSpinBox* minutes_;
    QLabel* problem_;
};

} // namespace kalepo
