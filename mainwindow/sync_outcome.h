#pragma once
// What one run of kalepo-sync came to, read from its exit status and its output, and the texts
// the window asks and tells with. kalepo-sync speaks to a terminal: its exit status says how it
// ended, its lines say what it did or why it stopped; the window turns the few endings the user
// can answer (a certificate to trust, a password to type again, deletions to allow) into
// questions, and shows the rest.

#include <QString>
#include <QStringList>

namespace kalepo {

enum class SyncEnd {
    Synced,             // exit 0: both sides hold the same entries (or, dry run: nothing done)
    ConflictsKept,      // exit 3: synced, some entries kept twice
    DeletionsStopped,   // the guard stopped it before any change: more than 50, or a side emptied
    CertificateRefused, // the server's certificate failed the system's checks
    PasswordRefused,    // the server refused the user or the password
    NoPassword,         // none given and none in the desktop's secret store
    Cancelled,          // killed by the window ("Annuler", the close)
    Failed,             // anything else; `message` says what
};

struct SyncOutcome {
    SyncEnd end = SyncEnd::Failed;
    // The report: "Fiches : …", "Cartes : …", "Fusionnées : N", "Conflit : …" and the like.
    QStringList lines;
    // Why it failed (the program's own text), or the guard's line.
    QString message;
    // A refused certificate: its SHA-256 digest as kalepo-sync gave it, and why it was refused.
    QString certificateSha256;
};

// Reads a run that ended by itself with `exitCode`. `dryRun`: its report went to the standard
// output, every other run's to the standard error.
SyncOutcome ReadSyncRun(int exitCode, const QString& standardOutput, const QString& standardError,
                        bool dryRun);

// Whether a dry run would bring anything into the directory: the address book already holds
// cards that the directory lacks or that differ from its entries.
bool DryRunChangesEntries(const QStringList& lines);

// "AB:CD:…", as certificates are shown elsewhere.
QString FingerprintText(const QString& sha256Hex);

// The texts of the boxes.
QString CertificateQuestion(const SyncOutcome& refused);
QString DeletionQuestion(const SyncOutcome& stopped);
QString FirstSyncQuestion(const QStringList& dryRunLines);
QString PasswordPrompt(const QString& user, const QString& url);
QString PasswordRefusedPrompt(const QString& user, const QString& url);

} // namespace kalepo
