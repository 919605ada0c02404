/*
 * Turns a finished kalepo-sync run into a SyncOutcome and builds the texts of the window's boxes
 * from it. ReadSyncRun looks for the deletion guard's line first, then checks the exit code, and
 * only on failure searches the error lines for a certificate digest or a password problem. The
 * question builders then work from that outcome or from a dry run's lines.
 */
#include "mainwindow/sync_outcome.h"

#include "sync/carddav_errors.h"

namespace kalepo {

namespace {

// Exit codes read as a finished sync; any other code is a failure, whose message comes from the
// standard error.
constexpr int kSynced = 0;
constexpr int kConflictsKept = 3;

const QString kStoppedStart = QStringLiteral("Synchronisation arrêtée avant tout changement");
// kalepo-sync tells a terminal's user how to go on; the window asks instead.
const QString kAllowDeletionsHint = QStringLiteral(" (--allow-deletions pour le permettre)");
// The trailing space is part of the match, so the digest is whatever follows it to the end of the
// line.
const QString kTrustFlag = QStringLiteral("--trust-certificate ");
const QString kNoPasswordStart = QStringLiteral("Aucun mot de passe");
const QString kDryRunHeader = QStringLiteral("Essai : ");

// Blank lines are dropped, so an all-blank standard error joins to an empty message.
QStringList Lines(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

// The lines of a dry run that tell nothing coming into the directory.
bool SaysNothingForEntries(const QString& line) {
    // Any other line, such as a non-zero count or a conflict, makes DryRunChangesEntries return
    // true.
    return line.startsWith(kDryRunHeader) || line.startsWith(QStringLiteral("Cartes : ")) ||
           line == QStringLiteral("Fiches : 0 ajoutée, 0 modifiée, 0 supprimée") ||
           line == QStringLiteral("Fusionnées : 0");
}

} // namespace

SyncOutcome ReadSyncRun(int exitCode, const QString& standardOutput, const QString& standardError,
                        bool dryRun) {
    SyncOutcome outcome;
    // Errors always come from the standard error, so for a real run the report and the errors are
    // the same lines.
    const QStringList report = Lines(dryRun ? standardOutput : standardError);
    const QStringList errors = Lines(standardError);
    // The guard's line wins over any exit code, and its hint meant for the terminal is cut from
    // the message.
    for (const QString& line : report) {
        if (line.startsWith(kStoppedStart)) {
            outcome.end = SyncEnd::DeletionsStopped;
            outcome.message = QString(line).remove(kAllowDeletionsHint);
            outcome.lines = report;
            return outcome;
        }
    }
    if (exitCode == kSynced || exitCode == kConflictsKept) {
        outcome.end = exitCode == kSynced ? SyncEnd::Synced : SyncEnd::ConflictsKept;
        outcome.lines = report;
        return outcome;
    }
    outcome.message = errors.join(QLatin1Char('\n'));
    // A failure with nothing on the standard error still gets a message, e.g. "La synchronisation
    // a échoué (code 2)".
    if (outcome.message.isEmpty())
        outcome.message = QStringLiteral("La synchronisation a échoué (code %1)").arg(exitCode);
    QStringList reason;
    // A line holding the trust flag gives the digest and is left out of the reason; with several
    // such lines, the last one's digest is kept.
    for (const QString& line : errors) {
        const qsizetype flag = line.indexOf(kTrustFlag);
        if (flag >= 0) {
            outcome.end = SyncEnd::CertificateRefused;
            outcome.certificateSha256 = line.mid(flag + kTrustFlag.size()).trimmed();
        } else {
            reason.append(line);
        }
    }
    // The certificate check takes precedence over the password ones; an error matching none of
    // them stays Failed.
    if (outcome.end == SyncEnd::CertificateRefused) {
        outcome.message = reason.join(QLatin1Char('\n'));
    } else if (outcome.message.contains(QString::fromUtf8(sync::kPasswordRefused))) {
        outcome.end = SyncEnd::PasswordRefused;
    } else if (outcome.message.startsWith(kNoPasswordStart)) {
        outcome.end = SyncEnd::NoPassword;
    }
    return outcome;
}

bool DryRunChangesEntries(const QStringList& lines) {
    for (const QString& line : lines)
        if (!SaysNothingForEntries(line))
            return true;
    return false;
}

// Pairs the upper-cased hex digits with colons, e.g. "ab12cd" gives "AB:12:CD"; an odd last digit
// is left out.
QString FingerprintText(const QString& sha256Hex) {
    QStringList pairs;
    const QString hex = sha256Hex.toUpper();
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
        pairs.append(hex.mid(i, 2));
    return pairs.join(QLatin1Char(':'));
}

QString CertificateQuestion(const SyncOutcome& refused) {
    return refused.message +
           QStringLiteral("\n\nFaire confiance à ce certificat ? Empreinte "
                          "SHA-256 : ") +
           FingerprintText(refused.certificateSha256);
}

QString DeletionQuestion(const SyncOutcome& stopped) {
    return stopped.message + QStringLiteral("\n\nPermettre ces suppressions et synchroniser ?");
}

QString FirstSyncQuestion(const QStringList& dryRunLines) {
    QStringList shown;
    for (const QString& line : dryRunLines)
        if (!line.startsWith(kDryRunHeader))
            shown.append(line);
    return QStringLiteral("Le carnet d'adresses contient déjà des fiches. La première "
                          "synchronisation fera ceci :\n") +
           shown.join(QLatin1Char('\n')) + QStringLiteral("\n\nSynchroniser maintenant ?");
}

QString PasswordPrompt(const QString& user, const QString& url) {
    return QStringLiteral("Mot de passe de %1 pour %2 :").arg(user, url);
}

QString PasswordRefusedPrompt(const QString& user, const QString& url) {
    return QString::fromUtf8(sync::kPasswordRefused) + QStringLiteral(".\n") +
           PasswordPrompt(user, url);
}

} // namespace kalepo
